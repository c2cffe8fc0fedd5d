#!/usr/bin/env bash
# The checked build: clang with AddressSanitizer and UndefinedBehaviorSanitizer,
# the tests and the libFuzzer targets, in build-fuzz/ (or
# $KORVELLA_CHECKED_BUILD_DIR). "checked.sh test" also runs every test there.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVELLA_CHECKED_BUILD_DIR:-$ROOT/build-fuzz}"
bash "$ROOT/scripts/install-deps.sh" checked
# -O1 keeps the sanitizers' reports exact and the build short; no benchmarks.
CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DKORVELLA_FUZZ=ON -DKORVELLA_TESTS=ON -DKORVELLA_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
if [ "${1:-}" = test ]; then
  export QT_QPA_PLATFORM=offscreen
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/fuzz/lsan.supp}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
  ctest --test-dir "$BUILD" --output-on-failure -j 2
fi

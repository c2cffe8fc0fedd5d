#!/usr/bin/env bash
# The checked build: clang with AddressSanitizer and UndefinedBehaviorSanitizer
# and the tests, in build-checked/ (or $KORVELLA_CHECKED_BUILD_DIR).
# "checked.sh test" also runs every test there. The fuzzers have a build of
# their own (scripts/fuzz.sh): their coverage counters on every comparison
# made these tests run half as long again.
# "checked.sh tsan" builds with ThreadSanitizer instead, in build-tsan/ (or
# $KORVELLA_TSAN_BUILD_DIR), only the command line and its tests, and runs
# the batch runner's tests and a batch of the sample pictures on 3 workers.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# Ninja for a new build folder, as in build.sh.
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
if [ "${1:-}" = tsan ]; then
  BUILD="${KORVELLA_TSAN_BUILD_DIR:-$ROOT/build-tsan}"
  LAUNCHER=()
  command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DKORVELLA_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" --target korvella-cli test_cli
  export QT_QPA_PLATFORM=offscreen
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 suppressions=$ROOT/fuzz/tsan.supp}"
  "$BUILD/tests/test_cli" --gtest_filter='RunInOrder.*:RunBatch.*'
  # The program itself with several workers, started here: the tests' QProcess
  # forks, which this sanitizer does not survive while Qt's threads run.
  status=0
  "$BUILD/korvella-cli" detect "$ROOT"/samples/*.bmp --jobs 3 --json --csv /dev/null >/dev/null || status=$?
  [ "$status" -le 1 ] || exit "$status"  # 1: a picture without balls; above: a finding
  exit
fi
BUILD="${KORVELLA_CHECKED_BUILD_DIR:-$ROOT/build-checked}"
bash "$ROOT/scripts/install-deps.sh" checked
# -O1 keeps the sanitizers' reports exact and the build short; no benchmarks.
CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DKORVELLA_SANITIZE=ON -DKORVELLA_FUZZ=OFF -DKORVELLA_TESTS=ON -DKORVELLA_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
if [ "${1:-}" = test ]; then
  export QT_QPA_PLATFORM=offscreen
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/fuzz/lsan.supp}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
  ctest --test-dir "$BUILD" --output-on-failure -j 2
fi

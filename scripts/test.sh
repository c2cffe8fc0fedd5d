#!/usr/bin/env bash
# Installs what the tests need, builds Korvella with its tests (no
# benchmarks) and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVELLA_BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/install-deps.sh" test
bash "$ROOT/scripts/build.sh" -DKORVELLA_TESTS=ON -DKORVELLA_BENCH=OFF
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"

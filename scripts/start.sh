#!/usr/bin/env bash
# Installs what building and running need, builds the program and its
# command line (no tests, no benchmarks) and starts Korvella.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVELLA_BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/install-deps.sh" run
bash "$ROOT/scripts/build.sh" -DKORVELLA_TESTS=OFF -DKORVELLA_BENCH=OFF korvella korvella-cli
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: showing the detection on a sample picture instead of the window."
  exec "$BUILD/korvella-cli" detect "$ROOT/samples/balls.bmp"
fi
exec "$BUILD/korvella" "$@"

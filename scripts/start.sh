#!/usr/bin/env bash
# Installs what is missing, builds Korvella and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVELLA_BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: showing the detection on a sample picture instead of the window."
  exec "$BUILD/korvella-cli" detect "$ROOT/samples/balls.bmp"
fi
exec "$BUILD/korvella" "$@"

#!/usr/bin/env bash
# Installs what the benchmarks need (OpenCV for the side-by-side run), builds
# Korvella with its benchmarks and runs them:
# the detection stages (cold and warm), whole command line processes and the
# comparison with OpenCV's circle finder. Figures are CPU times, the best of
# several runs, so that other work on the machine disturbs them little.
#
#   bash scripts/bench.sh [runs]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVELLA_BUILD_DIR:-$ROOT/build}"
RUNS="${1:-5}"
bash "$ROOT/scripts/install-deps.sh" bench
if ! dpkg-query -W -f='${Status}' libopencv-dev 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq libopencv-dev
fi
# The OpenCV benchmark is configured only once OpenCV is there.
bash "$ROOT/scripts/build.sh" -DKORVELLA_BENCH=ON korvella-cli bench_detection bench_cli bench_hough

export QT_QPA_PLATFORM=offscreen
"$BUILD/bench/bench_detection" "$RUNS"
"$BUILD/bench/bench_cli" "$RUNS"
for picture in textured clean; do
  "$BUILD/bench/bench_hough" "$picture" "$((RUNS + 1))"
done

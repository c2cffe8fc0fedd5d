#!/usr/bin/env bash
# Configures and builds Korvella in Release into build/ (or $KORVELLA_BUILD_DIR).
#   build.sh [-DOPTION=VALUE ...] [TARGET ...]
# The options go to the configure step and stay in the build folder's cache;
# without targets everything configured is built.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVELLA_BUILD_DIR:-$ROOT/build}"
# Ninja for a new build folder: it compiles a program's own files while the
# libraries it links are still being built, so both cores stay busy. A folder
# configured before keeps its generator.
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
options=()
targets=()
for arg in "$@"; do
  case "$arg" in
    -D*) options+=("$arg") ;;
    *) targets+=(--target "$arg") ;;
  esac
done
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
cmake --build "$BUILD" -j "$(nproc)" "${targets[@]}"

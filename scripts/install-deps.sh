#!/usr/bin/env bash
# Installs the Debian 12 packages Korvella needs to build, test and run.
set -euo pipefail

PACKAGES=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          libgtest-dev libbenchmark-dev libhwy-dev fonts-dejavu-core xvfb xauth
          qt6-image-formats-plugins qt6-translations-l10n
          nlohmann-json3-dev libcli11-dev libexif-dev libopencv-imgproc-dev)
# The checked build: sanitizers and libFuzzer (scripts/checked.sh, scripts/fuzz.sh).
PACKAGES+=(clang-14 libfuzzer-14-dev libclang-rt-14-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"

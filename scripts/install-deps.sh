#!/usr/bin/env bash
# Installs the Debian 12 packages Korvella needs, by what is to be done:
#   install-deps.sh [run] [test] [checked] [bench]
# run (the default): building and running the program; test: its tests;
# checked: the sanitizer and fuzzing build (clang); bench: the benchmarks.
set -euo pipefail

RUN=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
     libhwy-dev fonts-dejavu-core qt6-image-formats-plugins qt6-translations-l10n
     nlohmann-json3-dev libcli11-dev libexif-dev libjpeg-dev libopencv-imgproc-dev fonts-dejavu-extra ninja-build)
TEST=(libgtest-dev)
CHECKED=(clang-14 libfuzzer-14-dev libclang-rt-14-dev llvm-14 lld-14)
BENCH=(libbenchmark-dev)

PACKAGES=("${RUN[@]}")
for group in "$@"; do
  case "$group" in
    run) ;;
    test) PACKAGES+=("${TEST[@]}") ;;
    checked) PACKAGES+=("${TEST[@]}" "${CHECKED[@]}") ;;
    bench) PACKAGES+=("${BENCH[@]}") ;;
    *) echo "install-deps.sh: unknown group '$group' (run, test, checked, bench)" >&2; exit 2 ;;
  esac
done

# The command line's tests compare its output under LANG=C and a German
# locale; Debian's "locales" package generates that locale.
german_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE.utf8' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  command -v locale-gen >/dev/null || return 0  # installed with the packages below
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
}
for group in "$@"; do
  case "$group" in
    test|checked) PACKAGES+=(locales); trap german_locale EXIT ;;
  esac
done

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
# Only what is named: the packages' recommendations (documentation, Qt's
# OpenGL module, LLVM's development files) are not needed here.
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian 12 packages the game, its content build and its tests need.
# Only what is missing is installed; run as root (or through sudo).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libstb-dev zlib1g-dev libmd-dev
  libpugixml-dev nlohmann-json3-dev libboost-stacktrace-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  librsvg2-bin libfreetype-dev fonts-dejavu-core fonts-linuxlibertine
  sox libsox-fmt-all vorbis-tools
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

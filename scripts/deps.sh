#!/usr/bin/env bash
# Installs the Debian packages the build needs, skipping those already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-mixer1.2-dev
  libcurl4-openssl-dev libpng-dev libpixman-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev
  libchipmunk-dev
  libglu1-mesa-dev
  libjpeg-dev zlib1g-dev
  libfreetype-dev fonts-dejavu-core
  libx11-dev
  xvfb x11-apps x11-utils xdotool libxfixes-dev
  # The clipboard check under Xvfb holds and reads the X clipboard with xclip.
  xclip
  clang libclang-rt-14-dev
  # The linker of the test, fuzz and benchmark programs, which link every object.
  lld
  # The data generator in tools/datagen only: music encoding and words drawn into pictures.
  libvorbis-dev libfreetype-dev fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

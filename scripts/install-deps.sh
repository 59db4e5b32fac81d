#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its tools need, and
# only when one of them is missing (through sudo when not root).
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake pkg-config ccache
  # libraries
  liballegro5-dev liballegro-audio5-dev libbox2d-dev libimgui-dev libstb-dev libglm-dev libx11-dev
  # PNG decoding at build time (the window icons) and in the tests
  zlib1g-dev
  # shader compiler
  glslang-tools
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # headless running: virtual display, window control, software GL, sound to a file
  xvfb xauth xdotool x11-utils x11-apps mesa-utils libgl1-mesa-dri libopenal1
  # installing: the Debian package's dependencies, checks of the desktop files
  dpkg-dev desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

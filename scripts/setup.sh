#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vitrelle need.
# Run as root on Debian 12; does nothing when they are all present already.
set -euo pipefail

packages=(
  cmake make g++ pkg-config clang libclang-rt-14-dev
  libgl1-mesa-dev libglu1-mesa-dev freeglut3-dev libx11-dev libxrandr-dev libxtst-dev libpng-dev libfltk1.3-dev
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth xdotool x11-utils
  xscreensaver
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}; run as root or install them with apt-get" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"

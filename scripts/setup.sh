#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vitrelle need.
# Run as root on Debian 12; does nothing when they are all present already.
set -euo pipefail

packages=(
  cmake make g++ pkg-config clang libclang-rt-14-dev llvm-14
  libgl1-mesa-dev libglu1-mesa-dev freeglut3-dev libx11-dev libxrandr-dev libxtst-dev libpng-dev libjpeg62-turbo-dev libfltk1.3-dev
  libheif-dev libwebp-dev libexif-dev libgif-dev libtiff-dev librsvg2-dev zlib1g-dev
  libgtest-dev googletest libbenchmark-dev libfuse3-dev fuse3
  xvfb xauth xdotool x11-utils
  imagemagick libimage-exiftool-perl libjpeg-turbo-progs webp libheif-examples
  xscreensaver file dpkg-dev lintian devscripts valgrind
  mate-screensaver dbus dbus-x11 dconf-cli libglib2.0-bin desktop-file-utils xsecurelock
)

bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"

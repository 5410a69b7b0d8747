#!/usr/bin/env bash
# Cross-builds the Windows screen saver build-win/vitrelle.scr on Debian 12:
# installs the mingw-w64 compilers and Wine when missing, cross-builds
# freeglut as a static library from Debian's source package (once; kept in
# build-win/freeglut/), then builds the saver. Run as root for the installs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-win
toolchain=$root/cmake/mingw-w64-x86_64.cmake
mkdir -p "$out"

packages=(cmake make g++ g++-mingw-w64-x86-64 wine wine64 dpkg-dev xvfb xauth xdotool)
bash "$root/scripts/install-packages.sh" "${packages[@]}"

# A deb-src entry beside the machine's own Debian entry: same archive, first
# suite and keyring, in a file of its own. Prints nothing; fails when there
# is no Debian entry to copy. It reads either format of the apt sources (the
# mirror here stands for the machine's own). The deb822 file
# /etc/apt/sources.list.d/debian.sources, stanzas split by blank lines:
#
#   Types: deb
#   URIs: http://mirror.example/debian
#   Suites: bookworm bookworm-updates
#   Components: main
#   Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
#
#   Types: deb
#   URIs: http://mirror.example/debian-security
#   Suites: bookworm-security
#   ...
#
# or the one-line /etc/apt/sources.list:
#
#   deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian bookworm main
#   deb http://mirror.example/debian bookworm-updates main
#
# and from the first entry of type deb with a suite without a dash (the
# release, not -updates or -security) it writes:
#
#   Types: deb-src
#   URIs: http://mirror.example/debian
#   Suites: bookworm
#   Components: main
#   Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
AddSourceEntry() {
  local target=/etc/apt/sources.list.d/vitrelle-deb-src.sources entry=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # The first deb822 stanza of Types "deb" that names a suite without a dash
    # (the release itself, not -updates or -security).
    entry=$(awk '
      BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; uris = ""; suites = ""; signed = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/) types = substr($i, 7)
          if ($i ~ /^URIs:/) uris = substr($i, 6)
          if ($i ~ /^Suites:/) suites = substr($i, 8)
          if ($i ~ /^Signed-By:/) signed = substr($i, 11)
        }
        gsub(/^ +| +$/, "", types); gsub(/^ +| +$/, "", uris); gsub(/^ +| +$/, "", signed)
        n = split(suites, list, " ")
        suite = ""
        for (k = 1; k <= n && suite == ""; k++) if (list[k] !~ /-/) suite = list[k]
        if (types ~ /(^| )deb( |$)/ && uris != "" && suite != "") {
          printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n", uris, suite
          if (signed != "") printf "Signed-By: %s\n", signed
          exit
        }
      }' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$entry" ] && [ -f /etc/apt/sources.list ]; then
    # One-line format: "deb [options] URI suite components".
    entry=$(awk '$1 == "deb" {
        i = 2; opts = ""
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        if ($(i + 1) !~ /-/) {
          signed = ""
          if (match(opts, /signed-by=[^] ]+/)) signed = substr(opts, RSTART + 10, RLENGTH - 10)
          printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n", $i, $(i + 1)
          if (signed != "") printf "Signed-By: %s\n", signed
          exit
        }
      }' /etc/apt/sources.list)
  fi
  if [ -z "$entry" ]; then
    echo "build-windows: no Debian entry in the apt sources to base a deb-src entry on" >&2
    return 1
  fi
  if [ ! -f "$target" ] || [ "$(cat "$target")" != "$entry" ]; then
    printf '%s\n' "$entry" > "$target"
  fi
}

# freeglut, static, for mingw-w64: built once, reused while its library and
# header are in place.
glut=$out/freeglut
if [ ! -f "$glut/lib/libfreeglut_static.a" ] || [ ! -f "$glut/include/GL/freeglut.h" ]; then
  started=$(date +%s)
  src=$out/freeglut-source
  if ! ls -d "$src"/freeglut-*/ >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "build-windows: fetching freeglut's source package needs root (apt sources)" >&2
      exit 1
    fi
    AddSourceEntry
    apt-get update
    rm -rf "$src"
    mkdir -p "$src"
    (cd "$src" && apt-get source freeglut)
  fi
  srcdir=$(ls -d "$src"/freeglut-*/ | head -n 1)
  rm -rf "$out/freeglut-build"
  cmake -S "$srcdir" -B "$out/freeglut-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$glut" \
    -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_DEMOS=OFF \
    -DFREEGLUT_GLES=OFF -DINSTALL_PDB=OFF
  cmake --build "$out/freeglut-build" -j"$(nproc)"
  cmake --install "$out/freeglut-build"
  echo "build-windows: freeglut built in $(( $(date +%s) - started )) s"
fi

# The preset's folder and freeglut are $out and $glut.
cmake --preset windows
cmake --build --preset windows -j"$(nproc)"
echo "build-windows: $out/vitrelle.scr"

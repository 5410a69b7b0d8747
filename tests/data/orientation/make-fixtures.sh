#!/usr/bin/env bash
# Makes the EXIF orientation fixtures: one 48x32 JPEG of four coloured
# quarters, saved eight times with the orientation tag set to 1..8
# (exiftool), and for each the picture as shown, turned by ImageMagick's
# -auto-orient and saved as PNG. Run from anywhere; needs imagemagick and
# libimage-exiftool-perl (scripts/setup.sh installs both).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 48x32 xc:red \
  -fill blue -draw "rectangle 0,0 23,15" \
  -fill lime -draw "rectangle 24,16 47,31" \
  -fill yellow -draw "rectangle 0,16 23,31" \
  -sampling-factor 1x1 -quality 95 -strip "$work/base.jpg"
for n in 1 2 3 4 5 6 7 8; do
  cp "$work/base.jpg" "o$n.jpg"
  exiftool -q -overwrite_original -n -Orientation="$n" "o$n.jpg"
  convert "o$n.jpg" -auto-orient -strip "PNG24:o$n.png"
done

#!/usr/bin/env bash
# The saver's memory over a long run on a picture folder: vitrelle /s
# --scope 2 on a tree of camera-sized photos (30 JPEGs of 4000x3000, linked
# 100 times each into nested folders: 3,000 entries) on a 1920x1080 virtual X
# server, where a new picture replaces an old one every 5 seconds. After a
# minute, in which the 30 squares fill, and then every interval it prints the saver's resident memory (VmRSS) and peak (VmHWM),
# its threads and its open files, and at the end the growth from the first
# sample. Needs a build (scripts/build.sh) and ImageMagick (scripts/setup.sh).
# Usage: bench/photo_soak.sh [MINUTES] [INTERVAL_SECONDS]   (30 and 300)
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-30}
interval=${2:-300}
build=$PWD/build
[ -x "$build/vitrelle" ] || { echo "soak: build first (scripts/build.sh)" >&2; exit 1; }

work=$(mktemp -d -t vitrelle-soak.XXXXXX)
saver=
cleanup() {
  [ -z "$saver" ] || kill -TERM "$saver" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "soak: making 30 photos of 4000x3000 and a tree of 3,000 entries" >&2
mkdir "$work/photos" "$work/tree" "$work/config"
for i in $(seq 1 30); do
  convert -size 4000x3000 -seed "$i" plasma:fractal -quality 90 "$work/photos/IMG_$i.jpg"
done
for d in $(seq 1 100); do
  folder=$work/tree/$((d / 10))/$((d % 10))
  mkdir -p "$folder"
  for i in $(seq 1 30); do ln -s "$work/photos/IMG_$i.jpg" "$folder/IMG_${d}_$i.jpg"; done
done

field() { awk -v name="$1:" '$1 == name { print int($2 / 1024) }' "/proc/$saver/status"; }
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c '
  XDG_CONFIG_HOME="$1" "$2/vitrelle" /s --scope 2 --photos "$3" 2> "$4/saver.err" &
  echo $! > "$4/saver.pid"
  wait' _ "$work/config" "$build" "$work/tree" "$work" &
runner=$!
for _ in $(seq 100); do
  [ -s "$work/saver.pid" ] && break
  sleep 0.1
done
saver=$(cat "$work/saver.pid")
sleep 60

printf '%8s %9s %9s %8s %6s\n' minute "RSS MB" "peak MB" threads files
first=
start=$SECONDS
end=$((SECONDS + minutes * 60))
while :; do
  [ -d "/proc/$saver" ] || { echo "soak: the saver ended early:" >&2; cat "$work/saver.err" >&2; exit 1; }
  rss=$(field VmRSS)
  first=${first:-$rss}
  printf '%8d %9d %9d %8d %6d\n' $((1 + (SECONDS - start) / 60)) "$rss" "$(field VmHWM)" \
    "$(ls "/proc/$saver/task" | wc -l)" "$(ls "/proc/$saver/fd" | wc -l)"
  [ "$SECONDS" -lt "$end" ] || break
  sleep "$interval"
done
echo "soak: RSS grew by $((rss - first)) MB in $minutes minutes after the first"
kill -TERM "$saver"
wait "$runner" || true
saver=

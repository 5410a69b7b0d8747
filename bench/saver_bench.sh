#!/usr/bin/env bash
# The saver itself, as a user runs it (vitrelle /s on a virtual X server of
# the size measured, Mesa's llvmpipe):
#  - frames per CPU-second (the saver's frames over the CPU time of all its
#    threads, the renderer's included) of a glow seed and a plain seed at
#    1920x1080, on each glow path (--glow layers, --glow composite);
#  - peak memory (VmHWM) of the Photos scope on a folder of 30 photos of
#    4000x3000 against the Platonic Solids scope, at 640x480, 1920x1080 and
#    3840x2160.
# VITRELLE_SEED fixes the saver's mood: seed 15 keeps glow on for the whole
# run and seed 152 keeps it off (no trails in either). Each run lasts
# SECONDS (20 by default); the CPU time is read from /proc just before the
# end signal. Needs a build (scripts/build.sh) and ImageMagick
# (scripts/setup.sh).
# Usage: bench/saver_bench.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
build=$PWD/build
[ -x "$build/vitrelle" ] || { echo "saver bench: build first (scripts/build.sh)" >&2; exit 1; }
glowSeed=15
plainSeed=152
tick=$(getconf CLK_TCK)

work=$(mktemp -d -t vitrelle-saver-bench.XXXXXX)
saver=
cleanup() {
  [ -z "$saver" ] || kill -TERM "$saver" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# run SIZE SEED ARGS...: the saver for $seconds on a screen of SIZE; sets
# frames, cpu (seconds) and peak (MB).
run() {
  local size=$1 seed=$2
  shift 2
  rm -f "$work/saver.pid" "$work/saver.err"
  mkdir -p "$work/config"
  xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" bash -c '
    out=$1; shift
    XDG_CONFIG_HOME="$out/config" "$@" 2> "$out/saver.err" &
    echo $! > "$out/saver.pid"
    wait' _ "$work" env VITRELLE_SEED="$seed" VITRELLE_FRAME_STATS=1 "$build/vitrelle" /s "$@" &
  local runner=$!
  for _ in $(seq 100); do
    [ -s "$work/saver.pid" ] && break
    sleep 0.1
  done
  saver=$(cat "$work/saver.pid")
  sleep "$seconds"
  [ -d "/proc/$saver" ] || { echo "saver bench: the saver ended early:" >&2; cat "$work/saver.err" >&2; exit 1; }
  # utime and stime, fields 14 and 15 (the name in field 2 has no space).
  cpu=$(awk -v tick="$tick" '{ printf "%.2f", ($14 + $15) / tick }' "/proc/$saver/stat")
  peak=$(awk '$1 == "VmHWM:" { print int($2 / 1024) }' "/proc/$saver/status")
  kill -TERM "$saver"
  wait "$runner" || true
  saver=
  frames=$(sed -n 's/^vitrelle: \([0-9]*\) frames in.*/\1/p' "$work/saver.err")
  [ -n "$frames" ] || { echo "saver bench: no frame count:" >&2; cat "$work/saver.err" >&2; exit 1; }
}

echo "saver bench: frames per CPU-second at 1920x1080, ${seconds} s a run" >&2
printf '| %s | %s | %s | %s | %s |\n' seed "glow path" frames "CPU s" "frames per CPU-second"
printf '|---|---|---|---|---|\n'
for seed in $glowSeed $plainSeed; do
  for path in layers composite; do
    run 1920x1080 "$seed" --glow "$path"
    kind=$([ "$seed" = "$glowSeed" ] && echo glow || echo plain)
    printf '| %s (%s) | %s | %s | %s | %s |\n' "$seed" "$kind" "$path" "$frames" "$cpu" \
      "$(awk -v f="$frames" -v c="$cpu" 'BEGIN { printf "%.1f", f / c }')"
  done
done

echo "saver bench: making 30 photos of 4000x3000" >&2
mkdir "$work/photos"
seq 1 30 | xargs -P 6 -I{} convert -size 4000x3000 -seed {} plasma:fractal -quality 90 "$work/photos/IMG_{}.jpg"

echo "saver bench: peak memory, ${seconds} s a run" >&2
printf '\n| %s | %s | %s | %s |\n' size "Platonic Solids peak MB" "Photos peak MB" ratio
printf '|---|---|---|---|\n'
for size in 640x480 1920x1080 3840x2160; do
  run "$size" "$plainSeed" --scope 0
  solids=$peak
  run "$size" "$plainSeed" --scope 2 --photos "$work/photos"
  grep -q "30 pictures" "$work/saver.err" || { echo "saver bench: not all photos shown:" >&2; cat "$work/saver.err" >&2; }
  printf '| %s | %s | %s | %s |\n' "$size" "$solids" "$peak" \
    "$(awk -v a="$peak" -v b="$solids" 'BEGIN { printf "%.2f", a / b }')"
done

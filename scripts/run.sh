#!/usr/bin/env bash
# Installs what is needed, builds Vitrelle and runs the saver (vitrelle /s) on
# the user's X display; any key, click or mouse move ends it. Without a
# display it starts a virtual X server, runs the saver there for ten seconds,
# and saves a screenshot into renders/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh
build=build

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$build/vitrelle" /s
fi

mkdir -p renders
shot="$PWD/renders/saver.png"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" bash -c '
  XDG_CONFIG_HOME="$1" "$3/vitrelle" /s &
  saver=$!
  sleep 10
  "$3/vitrelle-screenshot" "$2"
  kill -TERM "$saver"
  wait "$saver" || true
' run "$config" "$shot" "$build"
echo "No X display: ran the saver on a virtual one for ten seconds; screenshot: $shot"

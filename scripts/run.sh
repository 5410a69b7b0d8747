#!/usr/bin/env bash
# Installs what is needed, builds Vitrelle and renders five seconds of the
# Platonic Solids kaleidoscope into renders/platonic/ (PNG files), starting a
# virtual X server of its own when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

out=renders/platonic
render=(build/vitrelle-render --scope 0 --frames 150 --fps 30 --every 30 --size 1280x720 --out "$out")
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  "${render[@]}"
else
  xvfb-run -a -s "-screen 0 2048x1536x24 -nolisten tcp" "${render[@]}"
fi
echo "Rendered the Platonic Solids kaleidoscope into $out/:"
ls "$out"

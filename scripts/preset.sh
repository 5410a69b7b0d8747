# The preset of CMakePresets.json that a script's arguments choose, sourced
# by scripts/build.sh and scripts/test.sh with those arguments: "sanitize"
# for --sanitize, else "default".
preset=default
if [ "${1:-}" = --sanitize ]; then
  preset=sanitize
fi

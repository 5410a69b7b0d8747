# The build folder and its CMake options, chosen once for scripts/build.sh,
# scripts/test.sh and scripts/run.sh, which source this file with their own
# arguments: build/ normally, build-asan/ with --sanitize (AddressSanitizer and
# UndefinedBehaviorSanitizer, a debug build, no benchmarks). Sets build and
# build_flags.
build=build
build_flags=()
if [ "${1:-}" = --sanitize ]; then
  build=build-asan
  build_flags=(-DVITRELLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVITRELLE_BENCH=OFF)
fi

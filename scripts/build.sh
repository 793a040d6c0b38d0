#!/usr/bin/env bash
# Configures and builds into ${TESSIL_BUILD_DIR:-build}. Extra arguments go to the build tool.
# The build type is ${TESSIL_BUILD_TYPE:-Test} (optimised, no debug information); a developer who
# wants debug information sets TESSIL_BUILD_TYPE=RelWithDebInfo (or Debug).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
type=${TESSIL_BUILD_TYPE:-Test}
if [ ! -f "$build/build.ninja" ] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" ${TESSIL_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$build" -- "$@"

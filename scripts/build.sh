#!/usr/bin/env bash
# Configures (once) and builds into ${TESSIL_BUILD_DIR:-build}. Extra arguments go to the build tool.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TESSIL_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$build" -- "$@"

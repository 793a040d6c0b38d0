#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
# The program is built optimised with debug information in a folder of its own
# (${TESSIL_RUN_BUILD_DIR:-build-run}), so that the test build beside it stays as it is.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
build=${TESSIL_RUN_BUILD_DIR:-build-run}
TESSIL_BUILD_DIR=$build TESSIL_BUILD_TYPE=${TESSIL_RUN_BUILD_TYPE:-RelWithDebInfo} \
  ./scripts/build.sh ovrak-server tessil tessil-confile
exec ./scripts/run-demo.sh "$build"

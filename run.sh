#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh ovrak-server tessil tessil-confile
build=${TESSIL_BUILD_DIR:-build}
exec ./scripts/run-demo.sh "$build"

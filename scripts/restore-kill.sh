#!/usr/bin/env bash
# The large case of the killed restore: ovrak-server is killed half-way through restoring a
# backup of some million grade rows and started again; the old rows must be whole and "tmp"
# empty. The test run uses a smaller backup. Usage: scripts/restore-kill.sh [rows, default
# 3000000]. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-3000000}
build=${TESSIL_BUILD_DIR:-build}
./scripts/build.sh server_lib_tests ovrak-server
QT_QPA_PLATFORM=offscreen TESSIL_RESTORE_KILL_ROWS="$rows" \
  "$build/server/server_lib_tests" --gtest_filter='RestoreKilled.*'

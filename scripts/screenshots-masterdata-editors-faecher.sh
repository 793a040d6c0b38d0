#!/usr/bin/env bash
# Renders the subject editors offscreen to PNG files for review: the subject catalogue with its
# dialogs (partial-performance kinds, global change) and the upper-school subject settings with the
# pair dialog on the demo Gymnasium, the branch settings with the branch choice on the demo
# vocational college, and, with the MariaDB test server, both editors docked in the signed-in program.
# Usage: scripts/screenshots-masterdata-editors-faecher.sh [output folder]
#        (default: build/masterdata-editor-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/masterdata-editor-screenshots}
./scripts/build.sh -j2 masterdata_tests mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/masterdata/masterdata_tests" --gtest_filter='Screenshots.FaecherEditoren'
# The docked editors need a signed-in program on the MariaDB test server.
if [ -n "${TESSIL_MARIADB_SOCKET:-}${TESSIL_MARIADB_HOST:-}" ]; then
  TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
    "$build/mainwindow/mainwindow_tests" --gtest_filter='StammdatenModiFaecher.EditorsDockInTheSignedInProgram'
fi
echo "Screenshots in $out"

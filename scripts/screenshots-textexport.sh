#!/usr/bin/env bash
# Renders the text export dialog offscreen to PNG files for review: the fields of the students
# chosen, and the tab "Zeugnisdaten" (textexport-*.png).
# Usage: scripts/screenshots-textexport.sh [output folder]   (default: build/textexport-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/textexport-screenshots}
./scripts/build.sh -j3 exchange_tests mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/exchange/exchange_tests" --gtest_filter='*TextExportDialogTest.Screenshots*'

# The main window over the demo Gymnasium in the text export mode: fields chosen, and the tab
# "Zeugnisdaten" with subjects and details (textexport-rundgang-*.png; needs the MariaDB test server).
if [ -z "${TESSIL_MARIADB_HOST:-}${TESSIL_MARIADB_SOCKET:-}" ]; then
  eval "$(./scripts/mariadb-test-server.sh start)"
  trap './scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR" >/dev/null' EXIT
fi
"$build/mainwindow/mainwindow_tests" --gtest_filter='TextExportRundgang.*'
echo "Screenshots in $out"

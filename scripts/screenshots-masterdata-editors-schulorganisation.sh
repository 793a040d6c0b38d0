#!/usr/bin/env bash
# Renders the editors of the school's organisation offscreen to PNG files for review: departments
# with their class list, the own school (basic data, additional data, overview), timetables with
# their subjects, and at the vocational college the vocational classes with the new-entry and
# search dialogs; on the demo Gymnasium and the demo vocational college. Then the signed-in program
# with the own school's three views and the departments and timetables docked in the main window,
# on a screen of TESSIL_SCREEN_SIZE (default 1366x768) as a user sees it.
# Usage: scripts/screenshots-masterdata-editors-schulorganisation.sh [output folder]
#        (default: build/masterdata-editor-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/masterdata-editor-screenshots}
./scripts/build.sh -j2 masterdata_tests mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/masterdata/masterdata_tests" --gtest_filter='Screenshots.SchulorganisationEditoren'
# The sign-in needs a MariaDB server: a throwaway one when none is set.
if [ -z "${TESSIL_MARIADB_USER:-}" ]; then
  eval "$(scripts/mariadb-test-server.sh start)"
  trap 'scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"' EXIT
fi
. scripts/screenshot-screen.sh
screenshot_screen "$out"
TESSIL_UI_SCREENSHOTS="$out" QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/mainwindow/mainwindow_tests" --gtest_filter='SchulorganisationModi.EditorsDockInTheSignedInProgram'
rm -f "$out/offscreen-screen.json"
echo "Screenshots in $out"

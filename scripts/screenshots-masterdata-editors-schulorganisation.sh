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
. scripts/screenshot-screen.sh
signed_in_screenshots "$build" "$out" 'SchulorganisationModi.EditorsDockInTheSignedInProgram'
echo "Screenshots in $out"

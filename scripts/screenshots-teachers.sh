#!/usr/bin/env bash
# Renders the teacher editor offscreen to PNG files for review: its four detail pages beside the
# teacher list, and the statistics error window with the list limited to teachers with errors;
# then the program itself after the sign-in with the teachers opened from the page "Lehrkräfte",
# on a screen of TESSIL_SCREEN_SIZE (default 1366x768) as a user sees it.
# Usage: scripts/screenshots-teachers.sh [output folder]   (default: build/teacher-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/teacher-screenshots}
./scripts/build.sh -j2 masterdata_tests mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/masterdata/masterdata_tests" --gtest_filter='SQLite/LehrerScreenshotTest.*'
. scripts/screenshot-screen.sh
signed_in_screenshots "$build" "$out" 'LehrerModus.SecretariatEditsTheTeachersInTheWindowsPanes'
echo "Screenshots in $out"

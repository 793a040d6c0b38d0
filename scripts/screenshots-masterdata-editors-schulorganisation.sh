#!/usr/bin/env bash
# Renders the editors of the school's organisation offscreen to PNG files for review: departments
# with their class list, the own school (basic data, additional data, overview), timetables with
# their subjects, and at the vocational college the vocational classes with the new-entry and
# search dialogs; on the demo Gymnasium and the demo vocational college.
# Usage: scripts/screenshots-masterdata-editors-schulorganisation.sh [output folder]
#        (default: build/masterdata-editor-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/masterdata-editor-screenshots}
./scripts/build.sh -j2 masterdata_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/masterdata/masterdata_tests" --gtest_filter='Screenshots.SchulorganisationEditoren'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the master-data editors offscreen to PNG files for review: grade levels, classes with the
# dialog of the copy to the students, and the certificate templates, on the demo Gymnasium and the
# demo primary school (grade and parallel letter of a class).
# Usage: scripts/screenshots-masterdata-editors.sh [output folder]
#        (default: build/masterdata-editor-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/masterdata-editor-screenshots}
./scripts/build.sh -j2 masterdata_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/masterdata/masterdata_tests" --gtest_filter='Screenshots.StammdatenEditoren'
echo "Screenshots in $out"

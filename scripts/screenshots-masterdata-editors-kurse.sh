#!/usr/bin/env bash
# Renders the course editor offscreen to PNG files for review: the editor with the classes column
# and its dialogs (new course, extra teachers, grade levels, delete choice, continuation kind) on the
# demo Gymnasium and the demo vocational college.
# Usage: scripts/screenshots-masterdata-editors-kurse.sh [output folder]
#        (default: build/masterdata-editor-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/masterdata-editor-screenshots}
./scripts/build.sh -j3 masterdata_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/masterdata/masterdata_tests" --gtest_filter='Screenshots.KurseEditor'
echo "Screenshots in $out"

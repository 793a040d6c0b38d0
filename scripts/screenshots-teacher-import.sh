#!/usr/bin/env bash
# Renders the import dialog of "Lehrer.txt" offscreen to PNG files for review (empty, with a file
# chosen, during the teachers' phase).
# Usage: scripts/screenshots-teacher-import.sh [output folder]   (default: build/teacher-import-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/teacher-import-screenshots}
./scripts/build.sh -j2 masterdata_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen \
  "$build/masterdata/masterdata_tests" --gtest_filter='LehrerImportScreenshot.*'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the dialogs of the residence data, photos, grade workbooks (export and import) and the
# data-subject workbook offscreen to PNG files for review (weitere-*.png).
# Usage: scripts/screenshots-weitereexporte.sh [output folder]   (default: build/weitereexporte-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/weitereexporte-screenshots}
./scripts/build.sh -j3 exports_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/exports/exports_tests" --gtest_filter='WeitereExportDialoge.*'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the text export dialog offscreen to PNG files for review: the fields of the students
# chosen, and the tab "Zeugnisdaten" (textexport-*.png).
# Usage: scripts/screenshots-textexport.sh [output folder]   (default: build/textexport-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/textexport-screenshots}
./scripts/build.sh -j3 exchange_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/exchange/exchange_tests" --gtest_filter='*TextExportDialogTest.Screenshots*'
echo "Screenshots in $out"

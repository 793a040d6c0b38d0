#!/usr/bin/env bash
# Renders the text-export template dialog in mode "EI" over the demo school (its two templates)
# offscreen to a PNG file for review (textexportvorlagen-ei.png).
# Usage: scripts/screenshots-textexportvorlagen.sh [output folder]   (default: build/textexportvorlagen-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/textexportvorlagen-screenshots}
./scripts/build.sh -j3 exchange_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/exchange/exchange_tests" --gtest_filter='*TextExportVorlagenTest.Screenshots/SQLite'
echo "Screenshots in $out"

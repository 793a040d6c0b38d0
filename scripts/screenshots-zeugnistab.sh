#!/usr/bin/env bash
# Renders the text export's tab "Zeugnisdaten" offscreen over the demo Gymnasium, filled with the
# subjects of the current term and a few chosen details, to a PNG file for review (zeugnistab.png).
# Usage: scripts/screenshots-zeugnistab.sh [output folder]   (default: build/zeugnistab-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/zeugnistab-screenshots}
./scripts/build.sh -j3 exchange_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/exchange/exchange_tests" --gtest_filter='*ZeugnisExportTest.Screenshots*'
echo "Screenshots in $out"

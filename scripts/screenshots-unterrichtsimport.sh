#!/usr/bin/env bash
# Renders the two lesson imports offscreen to PNG files for review: the workbook import with a
# sheet loaded (excelunterrichtsimport.png) and the "UVD.TXT" dialog (uvdimport.png).
# Usage: scripts/screenshots-unterrichtsimport.sh [output folder]   (default: build/unterrichtsimport-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/unterrichtsimport-screenshots}
./scripts/build.sh -j3 exchange_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/exchange/exchange_tests" --gtest_filter='*ExcelUnterrichtsImportTest.Screenshots*:*UVDImportTest.Screenshots*'
echo "Screenshots in $out"

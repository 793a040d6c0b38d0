#!/usr/bin/env bash
# Renders the exchange export dialog offscreen over the demo schools to PNG files for review: the
# Gymnasium (Abitur box shown) and the Realschule (primary-school box in its place)
# (tessilexport-*.png).
# Usage: scripts/screenshots-exchange.sh [output folder]   (default: build/exchange-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/exchange-screenshots}
./scripts/build.sh -j3 exchange_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/exchange/exchange_tests" --gtest_filter='*ExportDialogTest.Screenshots*'
# The BAN export dialog with a file chosen (ban-export.png).
"$build/exchange/exchange_tests" --gtest_filter='*BanExportTest.Screenshot*'
echo "Screenshots in $out"

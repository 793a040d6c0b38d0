#!/usr/bin/env bash
# Renders the exchange import dialog offscreen to PNG files for review: the Gymnasium demo is
# exported into a temporary folder, the dialog lists its files with the address options, once
# with the normal and once with the school-change import (tessilimport-*.png).
# Usage: scripts/screenshots-import.sh [output folder]   (default: build/import-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/import-screenshots}
./scripts/build.sh -j3 exchange_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/exchange/exchange_tests" --gtest_filter='*ImportDialogTest.Screenshots*'
echo "Screenshots in $out"

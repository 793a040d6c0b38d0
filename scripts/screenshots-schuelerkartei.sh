#!/usr/bin/env bash
# Renders the student card (individual data, current term, overview, documents, an external
# student) offscreen to PNG files for review.
# Usage: scripts/screenshots-schuelerkartei.sh [output folder]   (default: build/card-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/card-screenshots}
./scripts/build.sh -j2 mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/mainwindow/mainwindow_tests" --gtest_filter='*SchuelerKarteiTest.Screenshots/SQLite'
echo "Screenshots in $out"

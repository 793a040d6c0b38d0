#!/usr/bin/env bash
# Renders the windows of the main window's two single-file imports offscreen to PNG files for
# review: the demo's admission confirmations and class-10 results, each with a faulty line added,
# through "Aufnahmebestätigungen importieren" and "ZP10-Daten importieren" (the file dialog, then
# the error list) (aufnahmebestaetigungen-*.png, zp10-*.png).
# Usage: scripts/screenshots-single-file-imports.sh [output folder]   (default: build/single-file-import-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/single-file-import-screenshots}
./scripts/build.sh -j3 mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/mainwindow/mainwindow_tests" --gtest_filter='EinzeldateiImporte.Screenshots'
echo "Screenshots in $out"

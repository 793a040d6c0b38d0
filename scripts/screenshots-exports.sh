#!/usr/bin/env bash
# Renders the windows of the exports (statistics run, options, error window, help) offscreen to
# PNG files for review.
# Usage: scripts/screenshots-exports.sh [output folder]   (default: build/exports-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/exports-screenshots}
./scripts/build.sh exports_tests
mkdir -p "$out"
TESSIL_UI_SCREENSHOTS="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$build/exports/exports_tests" --gtest_filter='*StatistikDialogTest.OptionsAndHelpAndScreenshots/SQLite'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders every window of the user-interface library offscreen to PNG files for review.
# Usage: scripts/ui-screenshots.sh [output folder]   (default: build/ui-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/ui-screenshots}
./scripts/build.sh ui_tests
mkdir -p "$out"
TESSIL_UI_SCREENSHOTS="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$build/ui/ui_tests" --gtest_filter='Screenshots.*'
echo "Screenshots in $out"

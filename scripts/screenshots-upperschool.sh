#!/usr/bin/env bash
# Renders the message lists of the FHR run (a Q-phase fixture student and the demo school's student
# with a repeated half-year) and of the Abitur driver offscreen to PNG files for review.
# Usage: scripts/screenshots-upperschool.sh [output folder]   (default: build/upperschool-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/upperschool-screenshots}
./scripts/build.sh -j2 upperschool_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/upperschool/upperschool_tests" --gtest_filter='*Screenshots*'
echo "Screenshots in $out"

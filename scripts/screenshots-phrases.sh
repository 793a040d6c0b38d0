#!/usr/bin/env bash
# Renders the phrase catalogue offscreen to PNG files for review, over the demo school of a
# Gymnasium and of a primary school (with its "ÜG45" group): the subject phrases of group FACH,
# a second group, the group editor with its colours, the resubmission dialog and the tick-box
# statements with their level texts.
# Usage: scripts/screenshots-phrases.sh [output folder]   (default: build/phrase-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/phrase-screenshots}
./scripts/build.sh -j2 masterdata_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/masterdata/masterdata_tests" --gtest_filter='Schulformen/FloskelnFensterTest.Screenshots/*:AnkreuzFensterTest.*'
echo "Screenshots in $out"

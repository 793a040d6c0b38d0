#!/usr/bin/env bash
# Renders the general-address editor, the address search, the students of an address and the
# person-group editor offscreen to PNG files for review.
# Usage: scripts/screenshots-masterdata-editors-adressen.sh [output folder]
#        (default: build/masterdata-editor-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/masterdata-editor-screenshots}
./scripts/build.sh -j3 masterdata_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/masterdata/masterdata_tests" \
  --gtest_filter='AdressenFensterTest.NewEntry*:AdressenFensterTest.SearchDialog*:PersonenGruppenFensterTest.MembersOrder*'
echo "Screenshots in $out"

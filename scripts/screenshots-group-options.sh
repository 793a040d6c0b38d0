#!/usr/bin/env bash
# Renders the option dialogs of the subject and grade actions and the two assignment dialogs of the
# group window ("Teilleistungsarten zu Fächern zuweisen", "Gruppenweise Zuweisung durchführen") on
# a small fixture school, offscreen to PNG files for review.
# Usage: scripts/screenshots-group-options.sh [output folder]   (default: build/group-option-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/group-option-screenshots}
./scripts/build.sh -j2 groups_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen \
  "$build/groups/groups_tests" --gtest_filter='Datenbanken/ZuweisungDb.Screenshots/*'
echo "Screenshots in $out"

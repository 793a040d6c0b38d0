#!/usr/bin/env bash
# Renders the term change windows on the demo school, offscreen to PNG files for review: the
# wizard's page 1 in a school-year change and in a term change, its page 2 "Daten prüfen" with the
# check grid, the bulk-edit dialog and the interactive term change form.
# Usage: scripts/screenshots-term-change.sh [output folder]   (default: build/term-change-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/term-change-screenshots}
./scripts/build.sh -j2 groups_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen \
  "$build/groups/groups_tests" --gtest_filter='Backends/AbschnittswechselFenster.*/SQLite'
echo "Screenshots in $out"

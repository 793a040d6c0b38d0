#!/usr/bin/env bash
# Renders the pages of the bulk change of student data ("Individualdaten ändern") and the school
# chooser of its page "Schulbesuch" on a small fixture school, offscreen to PNG files for review.
# Usage: scripts/screenshots-bulk-change.sh [output folder]   (default: build/bulk-change-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/bulk-change-screenshots}
./scripts/build.sh -j3 groups_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen \
  "$build/groups/groups_tests" --gtest_filter='Datenbanken/GruppenAendern.*/SQLite'
echo "Screenshots in $out"

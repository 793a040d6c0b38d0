#!/usr/bin/env bash
# Renders the course matrix, the single-course, subject, language-sequence, class-subject and
# timetable-template dialogs of the group window on the demo Gymnasium (and the course matrix at
# the demo Grundschule), offscreen to PNG files for review.
# Usage: scripts/screenshots-group-grids-b.sh [output folder]   (default: build/group-grid-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/group-grid-screenshots}
./scripts/build.sh -j2 groups_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen \
  "$build/groups/groups_tests" --gtest_filter='GruppenGridsBilder.*'
echo "Screenshots in $out"

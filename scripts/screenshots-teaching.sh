#!/usr/bin/env bash
# Renders the teaching dialog of a teacher and the student lists of a class row and of a course
# offscreen to PNG files for review.
# Usage: scripts/screenshots-teaching.sh [output folder]   (default: build/teaching-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/teaching-screenshots}
./scripts/build.sh -j2 masterdata_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/masterdata/masterdata_tests" --gtest_filter='Backends/LehrerUnterrichtTest.Screenshots/SQLite'
echo "Screenshots in $out"

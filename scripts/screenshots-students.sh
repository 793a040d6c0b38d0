#!/usr/bin/env bash
# Renders the student side windows (groups, notes, phone numbers), the photo viewer, the status
# dialog and the term dialog offscreen to PNG files for review.
# Usage: scripts/screenshots-students.sh [output folder]   (default: build/student-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/student-screenshots}
./scripts/build.sh -j2 students_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/students/students_tests" --gtest_filter='*Seitenfenster.Screenshots/SQLite'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the detail record dialogs and overview windows of the student card offscreen on the demo
# Gesamtschule and Berufskolleg: previous-school details, primary-school data, a support measure,
# assignments, the subject overview, the Abitur check grid, the grade list, the overview options,
# a school's address and next year's plan.
# Usage: scripts/screenshots-detail-dialogs.sh [output folder]   (default: build/detail-dialog-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/detail-dialog-screenshots}
./scripts/build.sh -j3 selection_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_DETAIL_DIALOG_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/selection/selection_tests" --gtest_filter='Screenshots.DetailWindowsOnTheDemoSchools'
echo "Screenshots in $out"

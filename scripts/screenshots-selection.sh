#!/usr/bin/env bash
# Renders the student selection offscreen to PNG files for review: the category tree panel,
# every page of "Filter I" (comprehensive school and vocational college), the search, the sort
# fields, the missing-entries filter and the stored-filter dialogs; with a MariaDB test server
# (TESSIL_MARIADB_* set) also the main window with the tree dropped down on the demo school.
# Usage: scripts/screenshots-selection.sh [output folder]   (default: build/selection-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/selection-screenshots}
targets=(selection_tests)
if [ -n "${TESSIL_MARIADB_HOST:-}${TESSIL_MARIADB_SOCKET:-}" ]; then
  targets+=(mainwindow_tests)
fi
./scripts/build.sh -j2 "${targets[@]}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_SELECTION_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/selection/selection_tests" --gtest_filter='Screenshots.*'
if [ -n "${TESSIL_MARIADB_HOST:-}${TESSIL_MARIADB_SOCKET:-}" ]; then
  "$build/mainwindow/mainwindow_tests" --gtest_filter='KategorieFilter.CheckingAClassNarrowsTheListOnTheDemoSchool'
fi
echo "Screenshots in $out"

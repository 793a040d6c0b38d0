#!/usr/bin/env bash
# Renders the teacher editor offscreen to PNG files for review: its four detail pages beside the
# teacher list, and the statistics error window with the list limited to teachers with errors;
# with a MariaDB test server (TESSIL_MARIADB_*, see scripts/mariadb-test-server.sh) also the
# program itself after the sign-in with the teachers opened from the menu "Lehrkräfte".
# Usage: scripts/screenshots-teachers.sh [output folder]   (default: build/teacher-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/teacher-screenshots}
targets=(masterdata_tests)
if [ -n "${TESSIL_MARIADB_PORT:-}" ]; then
  targets+=(mainwindow_tests)
fi
./scripts/build.sh -j2 "${targets[@]}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/masterdata/masterdata_tests" --gtest_filter='SQLite/LehrerScreenshotTest.*'
if [ -n "${TESSIL_MARIADB_PORT:-}" ]; then
  TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
    "$build/mainwindow/mainwindow_tests" --gtest_filter='LehrerMenue.*'
fi
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the group grids of grades, warnings and absences, partial grades, Abitur and written
# examination results and the small grids offscreen to PNG files for review (a small Gymnasium,
# a vocational college for the written examinations and a Gesamtschule for the learning areas),
# then on the demo school.
# Usage: scripts/screenshots-group-grids-a.sh [output folder]   (default: build/group-grid-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/group-grid-screenshots}
./scripts/build.sh -j2 groups_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/groups/groups_tests" \
  --gtest_filter='*NMFDaten.Screenshots/SQLite:*GitterTeilleistungen.Screenshots/SQLite:*GitterPruefungsnoten.Screenshots/SQLite:*GitterZP10Noten.Vocational*/SQLite:*GitterKlein.LearningArea*/SQLite:*GitterKlein.AbsenceTotals*/SQLite'
# The same grids on a demo Gymnasium and Berufskolleg (needs a MariaDB server: a throwaway one).
./scripts/build.sh -j2 mainwindow_tests
if [ -z "${TESSIL_MARIADB_USER:-}" ]; then
  eval "$(scripts/mariadb-test-server.sh start)"
  trap 'scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"' EXIT
fi
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/mainwindow/mainwindow_tests" --gtest_filter='Screenshots.GroupGridsOnTheDemoSchool'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the main window signed in on a demo school offscreen to PNG files for review: the
# student list, each card tab that the administrator sees, the backstage with its main entries, the
# tools page, the docked settings and the catalogue list, the ribbon, the column chooser and the
# catalogue pane with its navigator and sort picker, the report page with its term chooser, the
# window at 1366x768 with each ribbon page, card page and docked mode form.
# TESSIL_SCREEN_SIZE=1920x1080 renders the signed-in windows at that size (default 1280x800).
# Usage: scripts/screenshots-mainwindow.sh [output folder]   (default: build/mainwindow-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/mainwindow-screenshots}
./scripts/build.sh mainwindow_tests ui_tests
mkdir -p "$out"
# The signed-in window needs a MariaDB server: a throwaway one when none is set.
if [ -z "${TESSIL_MARIADB_USER:-}" ]; then
  eval "$(scripts/mariadb-test-server.sh start)"
  trap 'scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"' EXIT
fi
export TESSIL_UI_SCREENSHOTS="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen
"$build/mainwindow/mainwindow_tests" --gtest_filter='Hauptformular.*:BackstageSitzung.*:Berichtsmodul.*:FensterGroesse.*:ModusVerlassen.*:EigeneSchuleVerlassen.*:*Screenshot*'
"$build/ui/ui_tests" --gtest_filter='*Ribbon*Screenshot*:*FelderWaehlen*'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the windows of the exports offscreen to PNG files for review: the grade-module export
# with its general options and its mail text, on the BA demo after a run of the file route
# (notenexport-*.png), and the statistics run, options,
# error window and help, the dialogs of the Abitur, ZP10, Vantrel and Tovi files (programm-*.png),
# the Pellago export after a run (pellago-export.png), and the three pages of the further-exports
# dialog with its archive-password dialog (weitereexporte-*.png).
# Usage: scripts/screenshots-exports.sh [output folder]   (default: build/exports-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/exports-screenshots}
./scripts/build.sh -j3 exports_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/exports/exports_tests" \
  --gtest_filter='NotenDialog.Screenshots:ZvqDemo.Screenshot:*StatistikDialogTest.OptionsAndHelpAndScreenshots/SQLite:*ProgrammDialoge.*/SQLite:*PellagoDokument.DialogMessagesAbortAndRun/SQLite:*WeitereExporte.Screenshots/SQLite'
# The primary-school certificate dialog in both modes (gszeugnis-zuordnen.png, gszeugnis-erzeugen.png).
"$build/exports/exports_tests" --gtest_filter='*GSZeugnisProduktionTest.Screenshots/SQLite'
echo "Screenshots in $out"

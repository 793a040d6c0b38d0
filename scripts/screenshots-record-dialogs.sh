#!/usr/bin/env bash
# Renders the record dialogs of the student card offscreen on the demo Gymnasium: the remark editor
# (certificate remark with a phrase taken over, subject remark, read only), the class chooser with
# and without its take-over boxes, the certificate-remark window and the extra address line; the
# resubmission list, re-examinations, the prognosis what-if (demo Gesamtschule), the admission chooser
# and the sibling dialogs. With the MariaDB test server (TESSIL_MARIADB_* set), also the walk through
# the signed-in program, where each dialog opens from its command (rundgang-*.png).
# Usage: scripts/screenshots-record-dialogs.sh [output folder]   (default: build/record-dialog-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/record-dialog-screenshots}
./scripts/build.sh -j3 selection_tests
if [ -n "${TESSIL_MARIADB_HOST:-}" ]; then ./scripts/build.sh -j3 mainwindow_tests; fi
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_RECORD_DIALOG_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/selection/selection_tests" --gtest_filter='Screenshots.RecordDialogsOnTheDemoGymnasium:Screenshots.RecordDialogsOfTheStudentRecord'
if [ -n "${TESSIL_MARIADB_HOST:-}" ]; then
  "$build/mainwindow/mainwindow_tests" --gtest_filter='DatensatzDialoge.EachDialogOpensFromItsCommandWithTheDemoRows'
fi
echo "Screenshots in $out"

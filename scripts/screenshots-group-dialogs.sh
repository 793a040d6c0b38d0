#!/usr/bin/env bash
# Renders the group dialogs of the section and bulk-change actions on a demo Gymnasium, signed in
# as administrator, offscreen to PNG files for review: each page of "Gruppenweise Daten ändern" in
# the group window, "Abschnitt anlegen" and "Konferenz- und Zeugnis-Datum setzen".
# Usage: scripts/screenshots-group-dialogs.sh [output folder]   (default: build/group-dialog-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/group-dialog-screenshots}
./scripts/build.sh -j2 mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
# The sign-in needs a MariaDB server: a throwaway one when none is set.
if [ -z "${TESSIL_MARIADB_USER:-}" ]; then
  eval "$(scripts/mariadb-test-server.sh start)"
  trap 'scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"' EXIT
fi
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/mainwindow/mainwindow_tests" --gtest_filter='Screenshots.GroupDialogs*'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Signs in on a demo school offscreen and prints through the report module as the program does:
# the "Schulbescheinigung" of the report menu and the class list of the quick access. Saves the
# output dialog, the preview and the quick-access window as PNG files for review.
# Usage: scripts/screenshots-reports-program.sh [output folder]   (default: build/reports-program-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/reports-program-screenshots}
./scripts/build.sh mainwindow_tests
mkdir -p "$out"
if [ -z "${TESSIL_MARIADB_USER:-}" ]; then
  eval "$(scripts/mariadb-test-server.sh start)"
  trap 'scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"' EXIT
fi
export TESSIL_UI_SCREENSHOTS="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen
"$build/mainwindow/mainwindow_tests" --gtest_filter='Berichtsmodul.*'
echo "Screenshots in $out"

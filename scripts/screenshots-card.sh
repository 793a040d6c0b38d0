#!/usr/bin/env bash
# Renders every page of the student card, the current term with each of its own tabs, for a
# lower-school and an upper-school student of the demo school, signed in as administrator, offscreen
# to PNG files for review (kartenseiten-sek1-*.png, kartenseiten-sek2-*.png).
# Usage: scripts/screenshots-card.sh [output folder]   (default: build/card-page-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/card-page-screenshots}
./scripts/build.sh -j2 mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
# The sign-in needs a MariaDB server: a throwaway one when none is set.
if [ -z "${TESSIL_MARIADB_USER:-}" ]; then
  eval "$(scripts/mariadb-test-server.sh start)"
  trap 'scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"' EXIT
fi
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/mainwindow/mainwindow_tests" --gtest_filter='Screenshots.EveryCardPage*'
echo "Screenshots in $out"

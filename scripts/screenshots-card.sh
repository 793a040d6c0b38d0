#!/usr/bin/env bash
# Renders every page of the student card, the current term with each of its own tabs, for a
# lower-school and an upper-school student of the demo school, signed in as administrator, offscreen
# to PNG files for review (kartenseiten-sek1-*.png, kartenseiten-sek2-*.png).
# TESSIL_SCREEN_SIZE (default 1366x768) is the size of the screen and of the window.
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
# The offscreen screen is 800x600 unless configured, which would clip the window.
size=${TESSIL_SCREEN_SIZE:-1366x768}
screen="$out/offscreen-screen.json"
printf '{"windowFrameMargins":false,"screens":[{"name":"s1","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}\n' \
  "${size%x*}" "${size#*x}" > "$screen"
TESSIL_SCREEN_SIZE="$size" TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM="offscreen:configfile=$screen" \
  QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/mainwindow/mainwindow_tests" --gtest_filter='Screenshots.EveryCardPage*'
rm -f "$screen"
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the login window, the main window shell (signed in, and after the school data are
# loaded) and the server-error window of the load offscreen to PNG files for review.
# Usage: scripts/screenshots-signin.sh [output folder]   (default: build/signin-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/signin-screenshots}
./scripts/build.sh mainwindow_tests
mkdir -p "$out"
# The main window after a real sign-in needs a MariaDB server: a throwaway one when none is set.
if [ -z "${TESSIL_MARIADB_USER:-}" ]; then
  eval "$(scripts/mariadb-test-server.sh start)"
  trap 'scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"' EXIT
fi
TESSIL_SIGNIN_SCREENSHOTS="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$build/mainwindow/mainwindow_tests" --gtest_filter='Screenshots.*:Session.*:SessionStart.*:SessionStartScreens.*'
echo "Screenshots in $out"

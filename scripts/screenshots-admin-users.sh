#!/usr/bin/env bash
# Renders the windows of the user administration offscreen to PNG files for review: the user
# window, the account dialog, the group editor (a plain group and the protected "Administrator"),
# the list of the teachers' initial passwords, and the user window docked in the main window of
# the demo school (benutzerverwaltung-*.png).
# Usage: scripts/screenshots-admin-users.sh [output folder]   (default: build/admin-users-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/admin-users-screenshots}
./scripts/build.sh -j2 signin_tests mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
# The program's sign-in needs a MariaDB server: a throwaway one when none is set.
if [ -z "${TESSIL_MARIADB_USER:-}" ]; then
  eval "$(scripts/mariadb-test-server.sh start)"
  trap 'scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"' EXIT
fi
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/signin/signin_tests" --gtest_filter='UserAdminWindow.*'
"$build/mainwindow/mainwindow_tests" --gtest_filter='Benutzerverwaltung.*'
echo "Screenshots in $out"

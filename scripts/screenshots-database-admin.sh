#!/usr/bin/env bash
# Renders the database choice of every administration procedure (import, migration, creation,
# deletion) and the dialog with the first administrator's one-time password offscreen to PNG
# files for review (datenbankwahl-*.png, erster-administrator.png).
# Usage: scripts/screenshots-database-admin.sh [output folder]   (default: build/database-admin-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/database-admin-screenshots}
./scripts/build.sh -j2 signin_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/signin/signin_tests" --gtest_filter='DatenbankVerwaltungBilder.*'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the group window's print dialogs (leaving data, certificate output, warnings) and the
# master-data group dialogs (company, ID-card numbers, remarks, document folders) offscreen to PNG
# files for review, on a small test school in SQLite.
# Usage: scripts/screenshots-print-group-dialogs.sh [output folder]   (default: build/print-group-dialog-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/print-group-dialog-screenshots}
./scripts/build.sh -j3 groups_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/groups/groups_tests" --gtest_filter='Datenbanken/Druckgruppen.Screenshots/SQLite'
echo "Screenshots in $out"

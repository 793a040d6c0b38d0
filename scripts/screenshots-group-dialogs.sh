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
. scripts/screenshot-screen.sh
signed_in_screenshots "$build" "$out" 'Screenshots.GroupDialogs*'
echo "Screenshots in $out"

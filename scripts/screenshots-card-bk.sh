#!/usr/bin/env bash
# Renders the card page "BK-Abschluss" for a student of each of the branches A01, C01, C03, D01,
# D03 and E01 of the demo Berufskolleg, signed in as administrator, offscreen to PNG files for
# review (karte-bk-*.png).
# Usage: scripts/screenshots-card-bk.sh [output folder]   (default: build/card-bk-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/card-bk-screenshots}
./scripts/build.sh -j2 mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
. scripts/screenshot-screen.sh
signed_in_screenshots "$build" "$out" 'BKAbschlussDemo.ScreenshotsOfTheBranches'
echo "Screenshots in $out"

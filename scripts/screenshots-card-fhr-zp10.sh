#!/usr/bin/env bash
# Renders the student card's "FHR" page (a Q2 student of the demo Gymnasium after the computation,
# with one and with two grade levels per year) and its "ZP 10" page (a grade-10 student of the demo
# Gesamtschule after the final grades), offscreen to PNG files for review.
# Usage: scripts/screenshots-card-fhr-zp10.sh [output folder]   (default: build/card-fhr-zp10-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/card-fhr-zp10-screenshots}
./scripts/build.sh -j2 mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
. scripts/screenshot-screen.sh
signed_in_screenshots "$build" "$out" 'Screenshots.FHRAndZP10Pages'
echo "Screenshots in $out"

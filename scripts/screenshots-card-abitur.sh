#!/usr/bin/env bash
# Renders the "Abitur" page of the student card for an admitted and a not admitted Q2 student of
# the demo Gymnasium, signed in as administrator, offscreen to PNG files for review
# (abitur-zugelassen.png, abitur-nicht-zugelassen.png).
# Usage: scripts/screenshots-card-abitur.sh [output folder]   (default: build/card-abitur-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/card-abitur-screenshots}
./scripts/build.sh -j2 mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
. scripts/screenshot-screen.sh
signed_in_screenshots "$build" "$out" 'Screenshots.AbiturPage*'
echo "Screenshots in $out"

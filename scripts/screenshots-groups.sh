#!/usr/bin/env bash
# Renders the group window with each of its tabs, as the ribbon's group-process page opens them,
# at a demo Gymnasium, Grundschule and Berufskolleg, signed in as administrator, offscreen to PNG
# files for review (gruppenfenster-<school form>-<tab>.png).
# Usage: scripts/screenshots-groups.sh [output folder]   (default: build/group-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/group-screenshots}
./scripts/build.sh -j2 mainwindow_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
. scripts/screenshot-screen.sh
signed_in_screenshots "$build" "$out" 'Screenshots.GroupWindow*'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the setup wizard and the duplicate window offscreen to PNG files for review.
# Usage: scripts/screenshots-admin-einrichtung.sh [output folder]   (default: build/admin-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/admin-screenshots}
./scripts/build.sh signin_tests
mkdir -p "$out"
TESSIL_UI_SCREENSHOTS="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$build/signin/signin_tests" --gtest_filter='*TessilExperteTest.Screenshot/SQLite:*DuplikateTest.Screenshot/SQLite'
echo "Screenshots in $out"

#!/usr/bin/env bash
# Renders the retention notice and the deletion dialog offscreen to PNG files for review.
# Usage: scripts/screenshots-admin-loeschfristen.sh [output folder]   (default: build/admin-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/admin-screenshots}
./scripts/build.sh signin_tests
mkdir -p "$out"
TESSIL_ADMIN_SCREENSHOTS="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$build/signin/signin_tests" --gtest_filter='*LoeschFensterTest.Screenshots/SQLite'
echo "Screenshots in $out"

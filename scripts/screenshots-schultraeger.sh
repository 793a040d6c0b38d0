#!/usr/bin/env bash
# Renders the school-authority export dialog offscreen to PNG files for review: with the default
# password and with an own password (schultraeger-*.png).
# Usage: scripts/screenshots-schultraeger.sh [output folder]   (default: build/schultraeger-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/schultraeger-screenshots}
./scripts/build.sh -j3 exchange_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false"
"$build/exchange/exchange_tests" --gtest_filter='*SchultraegerTest.Screenshots*'
echo "Screenshots in $out"

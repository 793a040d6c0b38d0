#!/usr/bin/env bash
# Renders the message list of a promotion check on a demo Gymnasium offscreen to a PNG file for
# review. Usage: scripts/screenshots-rules.sh [output folder]   (default: build/rules-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/rules-screenshots}
./scripts/build.sh -j2 rules_tests
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/rules/rules_tests" --gtest_filter='Screenshots.*'
echo "Screenshots in $out"

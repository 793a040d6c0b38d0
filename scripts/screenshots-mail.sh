#!/usr/bin/env bash
# Renders the e-mail settings window and the compose window offscreen to PNG files for review.
# Usage: scripts/screenshots-mail.sh [output folder]   (default: build/mail-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/mail-screenshots}
./scripts/build.sh signin_tests
mkdir -p "$out"
TESSIL_SIGNIN_SCREENSHOTS="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$build/signin/signin_tests" --gtest_filter='Mail.Screenshots'
echo "Screenshots in $out"

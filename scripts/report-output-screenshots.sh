#!/usr/bin/env bash
# Renders the report preview, the output dialogs, the report explorer, the source viewer (reading,
# editing, a refused text), the report options, the data-source information and the choice dialogs
# (classes, grade levels, groups; the certificate parameters and the course, learning-platform,
# teacher, partial-grade and support-measure choices of the template scripts, their input dialogs
# and the address category dialog) offscreen to PNG files for review.
# Usage: scripts/report-output-screenshots.sh [output folder]   (default: build/report-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/report-screenshots}
./scripts/build.sh -j2 reports_tests
mkdir -p "$out"
TESSIL_UI_SCREENSHOTS="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$build/reports/reports_tests" --gtest_filter='Screenshots.*:SkriptAdressenScreenshots.*'
echo "Screenshots in $out"

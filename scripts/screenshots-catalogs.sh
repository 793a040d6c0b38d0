#!/usr/bin/env bash
# Renders the catalogue windows offscreen to PNG files for review: the generic catalogue editor
# in its three modal uses (edit, new entry, pick) and, where the master-data library is built,
# the school choice and the course-kind pick list.
# Usage: scripts/screenshots-catalogs.sh [output folder]   (default: build/catalog-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/catalog-screenshots}
targets=(ui_tests)
if grep -q '^build masterdata/masterdata_tests' "$build/build.ninja" 2>/dev/null; then
  targets+=(masterdata_tests)
fi
./scripts/build.sh -j2 "${targets[@]}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/ui/ui_tests" --gtest_filter='Screenshots.Katalog*'
if [ -x "$build/masterdata/masterdata_tests" ]; then
  TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
    "$build/masterdata/masterdata_tests" --gtest_filter='Screenshots.*'
fi
echo "Screenshots in $out"

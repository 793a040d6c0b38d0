#!/usr/bin/env bash
# Fuzzes the report template reader (template_fuzz) or reading and rendering (render_fuzz) with
# libFuzzer for a bounded time.
# Usage: scripts/fuzz-report-template.sh [seconds, default 120] [template_fuzz|render_fuzz]. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
target=${2:-template_fuzz}
build=${TESSIL_FUZZ_BUILD_DIR:-build-fuzz-report}
./scripts/setup.sh --fuzz
if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++ cmake -S platform/report/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target "$target" -- -j2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp platform/report/fuzz/corpus/* "$work/"
# Fontconfig keeps what it loads for each new font family a template names until the process ends.
leaks=1
if [ "$target" = render_fuzz ]; then leaks=0; fi
ASAN_OPTIONS=detect_leaks=$leaks "$build/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192 \
  -detect_leaks=$leaks -print_final_stats=1 "$work"

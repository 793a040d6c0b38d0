#!/usr/bin/env bash
# Fuzzes the report template reader with libFuzzer for a bounded time.
# Usage: scripts/fuzz-report-template.sh [seconds, default 120]. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
build=${TESSIL_FUZZ_BUILD_DIR:-build-fuzz-report}
./scripts/setup.sh --fuzz
if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++ cmake -S platform/report/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target template_fuzz -- -j2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp platform/report/fuzz/corpus/* "$work/"
"$build/template_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 "$work"

#!/usr/bin/env bash
# Fuzzes the RTF reader of the rich-text editors (rtf_fuzz) with libFuzzer for a bounded time.
# Usage: scripts/fuzz-rtf.sh [seconds, default 120]. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
build=${TESSIL_FUZZ_BUILD_DIR:-build-fuzz-rtf}
./scripts/setup.sh --fuzz
if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++ cmake -S platform/richtext/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target rtf_fuzz -- -j2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp platform/richtext/fuzz/corpus/* "$work/"
ASAN_OPTIONS=detect_leaks=0 "$build/rtf_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 "$work"

#!/usr/bin/env bash
# Fuzzes the formula interpreter (compile and evaluate) with libFuzzer for a bounded time.
# Usage: scripts/fuzz-formula.sh [seconds, default 120]. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
build=${TESSIL_FUZZ_BUILD_DIR:-build-fuzz-formula}
./scripts/setup.sh --fuzz
if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++ cmake -S formula/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target formula_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp formula/fuzz/corpus/* "$work/"
export QT_QPA_PLATFORM=offscreen
"$build/formula_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 "$work"

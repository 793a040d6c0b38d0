#!/usr/bin/env bash
# Fuzzes the exchange files' text readers (line splitting, field counts, name and class, dates,
# numbers) with libFuzzer for a bounded time, seeded with the exporter's golden files.
# Usage: scripts/fuzz-exchange.sh [seconds, default 120]. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
build=${TESSIL_FUZZ_BUILD_DIR:-build-fuzz-exchange}
./scripts/setup.sh --fuzz
if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++ cmake -S exchange/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target exchange_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp exchange/fuzz/corpus/* "$work/"
"$build/exchange_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 "$work"

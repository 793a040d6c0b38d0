#!/usr/bin/env bash
# Builds the benchmarks in Release into ${TESSIL_BENCH_DIR:-build-bench} and runs every one.
# Extra arguments go to each benchmark program (e.g. --benchmark_filter=Query).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BENCH_DIR:-build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSIL_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build"
status=0
for exe in "$build"/bench/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" "$@" || status=1
done
exit $status

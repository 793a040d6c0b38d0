#!/usr/bin/env bash
# Builds the benchmarks in Release into ${TESSIL_BENCH_DIR:-build-bench} and runs every one.
# Extra arguments go to each benchmark program (e.g. --benchmark_filter=Query).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BENCH_DIR:-build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSIL_BUILD_BENCH=ON >/dev/null
fi
status=0
# Qt makes a runtime folder in the temporary folder where none is set; it goes with the run.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
# A library that does not build stops only the benchmarks that need it.
if ! cmake --build "$build" -- -k 0; then
  echo "bench.sh: some targets did not build; running the benchmarks that did" >&2
  status=1
fi
for exe in "$build"/bench/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" "$@" || status=1
done
exit $status

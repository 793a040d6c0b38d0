#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (MariaDB tests against a throwaway server).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh
build=${TESSIL_BUILD_DIR:-build}

# Temporary files of the tests (school files, exports, servers' folders) live in memory when it can:
# every SQLite commit waits for the disk otherwise, and that was most of the run's time.
tmp_base=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp_base=/dev/shm; fi
TMPDIR=$(mktemp -d "$tmp_base/tessil-tests.XXXXXX")
export TMPDIR
eval "$(./scripts/mariadb-test-server.sh start)"
trap './scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"; rm -rf "$TMPDIR"' EXIT

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"

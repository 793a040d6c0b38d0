#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (MariaDB tests against a throwaway server).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh
build=${TESSIL_BUILD_DIR:-build}

eval "$(./scripts/mariadb-test-server.sh start)"
trap './scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"' EXIT

ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)" "$@"

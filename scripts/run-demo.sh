#!/usr/bin/env bash
# Starts what exists of the system against a demo setup.
set -euo pipefail
build=${1:-build}
if [ -x "$build/mainwindow/tessil" ]; then
  exec "$build/mainwindow/tessil"
fi
echo "The program is built; its window follows in a later step."

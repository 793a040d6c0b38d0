#!/usr/bin/env bash
# Starts what exists of the system against a demo setup: ovrak-server with the demo school
# (created on the first run) on 127.0.0.1 and a free port, then the program.
set -euo pipefail
build=${1:-build}
data=${TESSIL_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/tessil-demo}
server="$build/server/ovrak-server"
server_pid=
if [ -x "$server" ]; then
  mkdir -p "$data"
  "$server" --data "$data/server" --demo ${TESSIL_DEMO_STUDENTS:+--students "$TESSIL_DEMO_STUDENTS"} --no-serve
  portfile="$data/server/port"
  rm -f "$portfile"
  "$server" --data "$data/server" --port-file "$portfile" >"$data/server.log" 2>&1 &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do [ -s "$portfile" ] && break; sleep 0.1; done
  if [ ! -s "$portfile" ]; then
    echo "ovrak-server did not start; see $data/server.log" >&2
    exit 1
  fi
  port=$(cat "$portfile")
  export TESSIL_DEMO_SERVER="127.0.0.1:$port" TESSIL_DEMO_CA_FILE="$data/server/server.crt"
  echo "ovrak-server: https://127.0.0.1:$port  (CA file: $data/server/server.crt, log: $data/server.log)"
  echo "Demo school \"tessil_demo\"; sign in as Admin. Passwords: cat '$data/server/demo-zugang.txt'"
fi
if [ -x "$build/mainwindow/tessil" ]; then
  "$build/mainwindow/tessil"
  exit
fi
echo "The program is built; its window follows in a later step."
if [ -n "$server_pid" ]; then
  echo "The server runs until Ctrl+C."
  wait "$server_pid"
fi

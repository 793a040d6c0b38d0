#!/usr/bin/env bash
# A throwaway MariaDB server for the tests: data in a temporary folder (in memory under /dev/shm
# when there is one), a private socket and 127.0.0.1 on a free port, one test account. Durability
# is off: a crash loses the test data anyway, and every commit and CREATE TABLE is then a memory
# write instead of a disk flush. Temporary tables live in the server's own folder too: in the shared
# /tmp anything that cleans it may take a table from under a running query. Usage:
#   eval "$(scripts/mariadb-test-server.sh start)"   # prints the export lines
#   scripts/mariadb-test-server.sh stop <dir>
set -euo pipefail

cmd=${1:-}
case "$cmd" in
start)
  base=/tmp
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
  dir=$(mktemp -d "$base/tessil-mariadb.XXXXXX")
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
  user_opt=()
  if [ "$(id -u)" -eq 0 ]; then user_opt=(--user=root); fi
  mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$dir/data" \
      --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1
  mkdir "$dir/tmp"
  mariadbd --no-defaults "${user_opt[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" --socket="$dir/mysqld.sock" \
      --pid-file="$dir/mysqld.pid" --port="$port" --bind-address=127.0.0.1 \
      --lower-case-table-names=1 --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      --skip-name-resolve --innodb-buffer-pool-size=512M --innodb-log-file-size=256M \
      --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --sync-binlog=0 --skip-log-bin \
      --innodb-flush-method=nosync --innodb-use-native-aio=0 --max-connections=1000 \
      --log-error="$dir/error.log" >/dev/null 2>&1 &
  for _ in $(seq 1 100); do
    if mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1; then break; fi
    sleep 0.2
  done
  if ! mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1; then
    echo "MariaDB test server did not start; see $dir/error.log" >&2
    tail -20 "$dir/error.log" >&2 || true
    exit 1
  fi
  password=$(openssl rand -hex 12)
  mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot <<SQL
CREATE USER 'tessil'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER 'tessil'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'tessil'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'tessil'@'localhost' WITH GRANT OPTION;
CREATE DATABASE tessil_test CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
SQL
  cat <<OUT
export TESSIL_MARIADB_DIR='$dir'
export TESSIL_MARIADB_HOST=127.0.0.1
export TESSIL_MARIADB_PORT=$port
export TESSIL_MARIADB_SOCKET='$dir/mysqld.sock'
export TESSIL_MARIADB_USER=tessil
export TESSIL_MARIADB_PASSWORD='$password'
export TESSIL_MARIADB_DATABASE=tessil_test
OUT
  ;;
stop)
  dir=${2:-${TESSIL_MARIADB_DIR:-}}
  [ -n "$dir" ] && [ -d "$dir" ] || exit 0
  if [ -f "$dir/mysqld.pid" ]; then
    pid=$(cat "$dir/mysqld.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start | stop [dir]" >&2
  exit 2
  ;;
esac

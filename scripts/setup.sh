#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Idempotent and quick when everything is there already.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-5compat-dev libqt6opengl6-dev qt6-translations-l10n
  libsqlcipher-dev libmariadb-dev mariadb-server mariadb-client
  unixodbc-dev odbc-mdbtools tdsodbc
  libssl-dev libcrypt-dev libzip-dev libxlsxwriter-dev libfreexl-dev libxml2-dev libcurl4-openssl-dev
  libcpp-httplib-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libqt6sql6-sqlite libqt6sql6-mysql
  python3 python3-openpyxl python3-docx python3-xlwt python3-aiosmtpd sqlite3 sqlcipher
  curl openssl fonts-dejavu-core
  fonts-liberation2 poppler-utils libxml2-utils p7zip-full
)

# The fuzz targets need clang with libFuzzer; only the fuzz scripts ask for it.
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The distribution's MariaDB service is not used: tests start a private server of their own.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now mariadb >/dev/null 2>&1 || true; fi

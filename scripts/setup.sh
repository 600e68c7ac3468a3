#!/usr/bin/env bash
# Installs what Tabulon needs to build, run and test on Debian 12, then
# configures and builds it in build/. Idempotent; run as root.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc tdsodbc unixodbc odbc-postgresql libsqliteodbc
          postgresql sqlite3 libqt6svg6 xvfb xauth twm x11-utils procps qt6-translations-l10n fonts-wine fonts-liberation fonts-dejavu-core poppler-utils
          cups cups-client printer-driver-cups-pdf libqt6printsupport6
          libxlsxwriter-dev python3-openpyxl
          cmake ninja-build g++ dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== Installation de : ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Ces paquets manquent ; lancez ce script en root (sudo)." >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

echo "== Compilation"
# Every area's tests, whatever an earlier configuration of this folder chose.
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_TEST_AREAS= >/dev/null
cmake --build "$here/build"

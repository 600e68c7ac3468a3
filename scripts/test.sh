#!/usr/bin/env bash
# One command for the whole test suite on a fresh Debian 12 machine (root):
# installs what is missing, builds, starts PostgreSQL on a private loopback
# port and CUPS on a private socket, and runs every test with CTest on the
# offscreen platform.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/pg-start.sh"
# A private X server with a window manager for the placement test, which
# fails, never skips, when these are set.
"$here/scripts/wm-start.sh"
# A private CUPS server with a cups-pdf queue for the print tests, which fail,
# never skip, when TABULON_CUPS_REQUIRED is set.
"$here/scripts/cups-start.sh"
export CUPS_SERVER=/var/tmp/tabulon-cups/cups.sock TABULON_CUPS_REQUIRED=1
export TABULON_WM_DISPLAY=${TABULON_WM_DISPLAY:-:57} TABULON_WM_REQUIRED=1
# The PostgreSQL tests fail, never skip, when these are set.
export TABULON_PG_HOST=127.0.0.1 TABULON_PG_PORT=${TABULON_PG_PORT:-55432} TABULON_PG_REQUIRED=1
# The same tests run a third time through QODBC and PostgreSQL's ODBC driver
# (odbc-postgresql, DSN-less); they too fail, never skip.
export TABULON_ODBC_REQUIRED=1
export QT_QPA_PLATFORM=offscreen
# The Debian package, which tst_package unpacks and runs.
cmake --build "$here/build" --target package >/dev/null
cd "$here/build"
ctest --output-on-failure --timeout 600 "$@"

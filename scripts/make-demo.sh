#!/usr/bin/env bash
# (Re)creates the SQLite demo database <folder>/Demo: the program's two
# tables, French user tables with a few hundred rows, a view, report
# definitions and their dictionary entries. Idempotent: the database is
# rebuilt from scratch each time. Needs the sqlite3 command (scripts/setup.sh).
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage : $0 <dossier>" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="$1"
command -v sqlite3 >/dev/null || { echo "sqlite3 est introuvable : lancez scripts/setup.sh" >&2; exit 1; }
mkdir -p "$folder"
db="$folder/Demo"
tmp="$folder/.Demo.tmp.$$"
trap 'rm -f "$tmp" "$tmp-journal" "$tmp-wal" "$tmp-shm"' EXIT
rm -f "$tmp"
# Build aside, then replace, so a failed run leaves the old database whole.
# tables.sql puts the database in WAL mode, which stays with the file.
sqlite3 -bail "$tmp" < "$here/sql/sqlite/tables.sql" >/dev/null
sqlite3 -bail "$tmp" < "$here/sql/demo/demo-sqlite.sql"
rm -f "$db-wal" "$db-shm"
mv -f "$tmp" "$db"
echo "Base de démonstration : $db"

#!/usr/bin/env bash
# Starts a private PostgreSQL 15 server for the tests on 127.0.0.1:55432, with
# its data and socket under /var/tmp/tabulon-pg (traversable by the postgres
# user whatever the clone's folder). Idempotent; run as root.
set -euo pipefail
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
base=/var/tmp/tabulon-pg
PGDATA=$base/pgdata
PGPORT=${TABULON_PG_PORT:-55432}
install -d -m 755 "$base"
install -d -o postgres -g postgres "$base/pgsock"
if [ ! -s "$PGDATA/PG_VERSION" ]; then
  install -d -o postgres -g postgres -m 700 "$PGDATA"
  runuser -u postgres -- "$PGBIN/initdb" -D "$PGDATA" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
fi
if ! runuser -u postgres -- "$PGBIN/pg_ctl" -D "$PGDATA" status >/dev/null 2>&1; then
  runuser -u postgres -- "$PGBIN/pg_ctl" -D "$PGDATA" -l "$PGDATA/server.log" -w -t 30 \
    -o "-p $PGPORT -c listen_addresses=127.0.0.1 -k $base/pgsock -c fsync=off" start >/dev/null
fi
echo "PostgreSQL écoute sur 127.0.0.1:$PGPORT"

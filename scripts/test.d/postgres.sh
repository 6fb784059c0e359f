# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/test: starts a private PostgreSQL server for the tests of the server engine
# (its own data folder, loopback only, a free port, trust authentication) and registers its stop.
# Exports RINGSUITE_PG_HOST, RINGSUITE_PG_PORT and RINGSUITE_PG_USER for the tests.

ringsuite_pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$ringsuite_pg_bin" ]; then
  echo "postgres.sh: no PostgreSQL server installed" >&2
  return 1
fi
ringsuite_pg_root=$(mktemp -d /tmp/ringsuite-pg-XXXXXX)
chmod 0755 "$ringsuite_pg_root"
ringsuite_pg_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# initdb refuses to run as root: the server runs as the postgres account then.
ringsuite_pg_run() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && su postgres -s /bin/sh -c "$1")
  else
    sh -c "$1"
  fi
}
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$ringsuite_pg_root"
fi

ringsuite_pg_run "'$ringsuite_pg_bin/initdb' -D '$ringsuite_pg_root/data' -U postgres -A trust -E UTF8 --locale=C.UTF-8" \
  >"$ringsuite_pg_root/initdb.log" 2>&1 || { cat "$ringsuite_pg_root/initdb.log" >&2; return 1; }
ringsuite_pg_run "'$ringsuite_pg_bin/pg_ctl' -D '$ringsuite_pg_root/data' -l '$ringsuite_pg_root/server.log' -w \
  -o \"-p $ringsuite_pg_port -k $ringsuite_pg_root -c listen_addresses=127.0.0.1 -c max_connections=200\" start" \
  >/dev/null || { cat "$ringsuite_pg_root/server.log" >&2; return 1; }
cleanup+=("ringsuite_pg_run \"'$ringsuite_pg_bin/pg_ctl' -D '$ringsuite_pg_root/data' -m fast -w stop\" >/dev/null; rm -rf '$ringsuite_pg_root'")

export RINGSUITE_PG_HOST=127.0.0.1
export RINGSUITE_PG_PORT=$ringsuite_pg_port
export RINGSUITE_PG_USER=postgres
echo "postgres.sh: private PostgreSQL server on 127.0.0.1:$ringsuite_pg_port"

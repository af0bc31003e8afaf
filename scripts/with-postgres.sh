#!/usr/bin/env bash
# Runs a command with a scratch PostgreSQL server of its own: initdb in a
# temporary folder, pg_ctl on a free loopback port, the connection URL in
# LUMI_TEST_POSTGRES_URL, and the server stopped and removed afterwards,
# also when the command fails.
#   bash scripts/with-postgres.sh make test
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }

bindir=""
if ! command -v initdb >/dev/null 2>&1; then
  for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && bindir="$d/"; done
  [ -n "$bindir" ] || { echo "with-postgres: no initdb found (install postgresql)" >&2; exit 1; }
fi

dir=$(mktemp -d /tmp/lumi-pg.XXXXXX)
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  # initdb refuses to run as root.
  chown postgres "$dir"
  as_owner=(runuser -u postgres --)
fi

stop() {
  if [ -f "$dir/db/postmaster.pid" ]; then
    "${as_owner[@]}" "${bindir}pg_ctl" -D "$dir/db" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}
trap stop EXIT

"${as_owner[@]}" "${bindir}initdb" -D "$dir/db" -A trust -U lumi >"$dir/initdb.log" 2>&1 \
  || { cat "$dir/initdb.log" >&2; exit 1; }

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
started=""
for _ in $(seq 1 20); do
  port=$((20000 + RANDOM % 40000))
  port_free "$port" || continue
  if "${as_owner[@]}" "${bindir}pg_ctl" -D "$dir/db" -l "$dir/server.log" -w -t 30 \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=200 -c fsync=off" start >/dev/null 2>>"$dir/pg_ctl.log"; then
    started=yes
    break
  fi
done
[ -n "$started" ] || { cat "$dir/pg_ctl.log" "$dir/server.log" >&2 2>/dev/null; echo "with-postgres: could not start PostgreSQL" >&2; exit 1; }

export LUMI_TEST_POSTGRES_URL="postgresql://lumi@127.0.0.1:$port/postgres"
echo "with-postgres: PostgreSQL on 127.0.0.1:$port (LUMI_TEST_POSTGRES_URL=$LUMI_TEST_POSTGRES_URL)"
set +e
"$@"
rc=$?
set -e
exit $rc

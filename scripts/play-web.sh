#!/usr/bin/env bash
# "play-web.sh NATIVE_BUILD WEB_BUILD BIND PORT": starts a league server with
# its browser listener (SQLite in NATIVE_BUILD/play-web-league), then serves
# the web build on BIND:PORT telling the page where the league is, and stops
# the league server when the page's server ends. The listener's port is
# LUMI_PLAY_WEB_LEAGUE_PORT (default 20006), or a free one when that is taken.
set -euo pipefail
native="${1:-build}"
web="${2:-build-web}"
bind="${3:-127.0.0.1}"
port="${4:-8080}"
preferred="${LUMI_PLAY_WEB_LEAGUE_PORT:-20006}"
cd "$(dirname "$0")/.."
league="$native/server/lumileague"
[ -x "$league" ] || cmake --build "$native" --target lumileague -j 4 >/dev/null

data="$native/play-web-league"
mkdir -p "$data"
chmod 700 "$data"
out="$data/listening"
args=(--listen 127.0.0.1:0 --db "sqlite:$data/league.db" --threads 2)
case "$bind" in
  127.*|localhost|::1) ;;
  *)
    # A phone on this network opens the page by an address we cannot know
    # here: the listener takes pages of any origin, in plain ws.
    echo "League server: serving browsers beyond this machine without TLS; for a home network only."
    args+=(--set server.plain_beyond_loopback=1 --set "server.ws_origins=*")
    ;;
esac

league_pid=""
stop_league() {
  if [ -n "$league_pid" ] && kill -0 "$league_pid" 2>/dev/null; then
    kill -TERM "$league_pid"
    wait "$league_pid" 2>/dev/null || true
  fi
}
trap stop_league EXIT

start_league() {
  : >"$out"
  "$league" "${args[@]}" --ws-listen "$bind:$1" >"$out" 2>"$data/log" &
  league_pid=$!
  for _ in $(seq 1 100); do
    grep -q "listening on" "$out" 2>/dev/null && return 0
    kill -0 "$league_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
if ! start_league "$preferred"; then
  stop_league
  echo "League server: port $preferred is taken; using a free one."
  start_league 0 || { echo "the league server did not start:" >&2; cat "$data/log" >&2; exit 1; }
fi
ws_port="$(sed -n 's/.*[ :]\([0-9][0-9]*\) (WebSocket).*/\1/p' "$out" | head -1)"
echo "League server: browsers reach it on $bind:$ws_port (its log: $data/log)"
python3 scripts/web-serve.py "$web/site" --bind "$bind" --port "$port" --league-port "$ws_port"

#!/usr/bin/env bash
# Says where the game will play (its first line), starts a local league
# server on both loopback addresses the game knows (127.0.0.1 and 127.0.0.2,
# port 20005 or LUMI_PLAY_PORT, TLS, SQLite in its data folder), then the game
# from the build folder, pointed at exactly that server and trusting only its
# certificate, and stops the server when the game ends. When the port is
# already taken on loopback the server takes the next free one: the game never
# talks to whatever else answers there.
set -euo pipefail
build="${1:-build}"
shift || true
game="$build/src/app/lumipoker"
league="$build/server/lumileague"
preferred="${LUMI_PLAY_PORT:-20005}"
if ! [[ "$preferred" =~ ^[0-9]+$ ]] || [ "$preferred" -lt 1 ] || [ "$preferred" -gt 65535 ]; then
  echo "LUMI_PLAY_PORT wants a port from 1 to 65535, not \"$preferred\"" >&2
  exit 2
fi

if [ ! -x "$game" ]; then
  echo "The game window (lumipoker) is not part of this build yet."
  echo "What exists: $build/tools/pokertool/pokertool ($("$build/tools/pokertool/pokertool" version)) and the league server ($league)."
  exit 1
fi
# The first line: where the game plays and why (a window, or the terminal).
# Whatever the display's libraries say on the way is kept for a failure.
probe_err="$(mktemp)"
trap 'rm -f "$probe_err"' EXIT
if ! "$game" --which-front-end "$@" 2>"$probe_err"; then
  cat "$probe_err" >&2
  exit 1
fi

# A certificate of its own for local play, made on the first start (the key
# readable by this user only).
tls="$build/play-tls"
cert="$tls/league-cert.pem"
key="$tls/league-key.pem"
if [ ! -s "$cert" ] || [ ! -s "$key" ]; then
  mkdir -p "$tls"
  chmod 700 "$tls"
  ( umask 077
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 3650 \
      -subj "/CN=lumileague local play" -addext "subjectAltName=IP:127.0.0.1,IP:127.0.0.2" \
      -keyout "$key" -out "$cert" >/dev/null 2>&1 ) || { echo "could not make a certificate for local play (is openssl installed?)" >&2; exit 1; }
  echo "League server: made a certificate for local play in $tls"
fi

if [ ! -x "$league" ]; then
  # Trusting only this build's certificate, the game stays offline rather
  # than take another program's answers.
  echo "League server (lumileague) is not built; the game's league requests will fail." >&2
  exec "$game" --set league.tls=on --set "league.tls_ca=$cert" "$@"
fi

league_pid=""
stop_league() {
  if [ -n "$league_pid" ] && kill -0 "$league_pid" 2>/dev/null; then
    kill -TERM "$league_pid"
    wait "$league_pid" 2>/dev/null || true
  fi
  rm -f "$probe_err"
}
trap stop_league EXIT

# Something already accepting on the port, on either address (servers of
# this user may share a port, so a successful bind alone proves nothing).
answers() {
  local host
  for host in 127.0.0.1 127.0.0.2; do
    if timeout 1 bash -c "exec 3<>/dev/tcp/$host/$1" 2>/dev/null; then return 0; fi
  done
  return 1
}

log="$build/lumileague-play.log"
port=""
tries=20
for ((candidate = preferred; candidate < preferred + tries && candidate <= 65535; candidate++)); do
  answers "$candidate" && continue
  "$league" --tls-listen "127.0.0.1:$candidate" --tls-listen "127.0.0.2:$candidate" --tls-cert "$cert" --tls-key "$key" >"$log" 2>&1 &
  league_pid=$!
  for _ in $(seq 1 100); do
    grep -q "listening on" "$log" 2>/dev/null && break
    kill -0 "$league_pid" 2>/dev/null || break
    sleep 0.05
  done
  if grep -q "listening on" "$log" 2>/dev/null; then
    port=$candidate
    break
  fi
  wait "$league_pid" 2>/dev/null || true
  league_pid=""
  # Taken between the look and the bind: the next one.
  grep -q "in use" "$log" && continue
  echo "League server did not start:" >&2
  cat "$log" >&2
  exit 1
done
if [ -z "$port" ]; then
  echo "League server: ports $preferred to $((candidate - 1)) are all taken on loopback; set LUMI_PLAY_PORT to a free port." >&2
  exit 1
fi
if [ "$port" != "$preferred" ]; then
  echo "League server: port $preferred is taken on loopback by another program; this game's own server uses port $port."
fi
echo "League server: $(grep "listening on" "$log") (log: $log)"

"$game" --servers "127.0.0.1:$port,127.0.0.2:$port" --set league.tls=on --set "league.tls_ca=$cert" "$@"

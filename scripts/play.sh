#!/usr/bin/env bash
# Starts a local league server on both loopback addresses the game knows
# (127.0.0.1 and 127.0.0.2, port 20005, TLS, SQLite in its data folder), then
# the game from the build folder, trusting that server's certificate, and
# stops the server when the game ends.
set -euo pipefail
build="${1:-build}"
shift || true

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

league="$build/server/lumileague"
league_pid=""
stop_league() {
  if [ -n "$league_pid" ] && kill -0 "$league_pid" 2>/dev/null; then
    kill -TERM "$league_pid"
    wait "$league_pid" 2>/dev/null || true
  fi
}
trap stop_league EXIT

if [ -x "$league" ]; then
  log="$build/lumileague-play.log"
  "$league" --tls-listen 127.0.0.1:20005 --tls-listen 127.0.0.2:20005 --tls-cert "$cert" --tls-key "$key" >"$log" 2>&1 &
  league_pid=$!
  for _ in $(seq 1 100); do
    grep -q "listening on" "$log" 2>/dev/null && break
    kill -0 "$league_pid" 2>/dev/null || break
    sleep 0.05
  done
  if grep -q "listening on" "$log" 2>/dev/null; then
    echo "League server: $(grep "listening on" "$log") (log: $log)"
  else
    league_pid=""
    if grep -q "in use" "$log"; then
      echo "League server: port 20005 is already served on loopback; using that server."
    else
      echo "League server did not start:" >&2
      cat "$log" >&2
      exit 1
    fi
  fi
else
  echo "League server (lumileague) is not built; the game's league requests will fail." >&2
fi

if [ ! -x "$build/src/app/lumipoker" ]; then
  echo "The game window (lumipoker) is not part of this build yet."
  echo "What exists: $build/tools/pokertool/pokertool ($("$build/tools/pokertool/pokertool" version)) and the league server above."
  exit 1
fi
# One line on where the game plays and why (a window, or the terminal).
"$build/src/app/lumipoker" --which-front-end "$@" || exit 1
"$build/src/app/lumipoker" --set league.tls=on --set "league.tls_ca=$cert" "$@"

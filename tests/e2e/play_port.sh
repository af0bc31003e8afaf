#!/usr/bin/env bash
# make play's league server and the game it starts: with the port taken by
# another listener (a plain-TCP league server that shares ports, the worst
# stranger: a bind beside it succeeds), the game must get a server of its own
# on another port and trust only its certificate; with the port free, exactly
# that port. The first line is always the game's front-end line.
# Usage: play_port.sh PLAY_SH LUMILEAGUE LUMIPOKER
set -euo pipefail
play="$1" league="$2" game="$3"
tmp="$(mktemp -d)"
stranger_pid=""
cleanup() {
  if [ -n "$stranger_pid" ] && kill -0 "$stranger_pid" 2>/dev/null; then
    kill -TERM "$stranger_pid"
    wait "$stranger_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

answers() { timeout 1 bash -c "exec 3<>/dev/tcp/$1/$2" 2>/dev/null; }

# A build folder of the real server and a stand-in game that says where it
# plays as the real one does, and otherwise checks, in place of playing, that
# every server it was given answers TLS with the certificate it was told to trust.
mkdir -p "$tmp/build/server" "$tmp/build/src/app"
ln -s "$(realpath "$league")" "$tmp/build/server/lumileague"
cat >"$tmp/build/src/app/lumipoker" <<EOF
#!/usr/bin/env bash
for a in "\$@"; do
  if [ "\$a" = --which-front-end ]; then "$(realpath "$game")" "\$@" </dev/null; exit 0; fi
done
servers="" ca=""
while [ \$# -gt 0 ]; do
  case "\$1" in
    --servers) servers="\$2"; shift ;;
    --set) case "\$2" in league.tls_ca=*) ca="\${2#league.tls_ca=}" ;; esac; shift ;;
  esac
  shift
done
echo "servers \$servers" >"$tmp/game.log"
for s in \${servers//,/ }; do
  if openssl s_client -connect "\$s" -CAfile "\$ca" -verify_return_error -brief </dev/null >/dev/null 2>&1; then
    echo "trusted \$s" >>"$tmp/game.log"
  else
    echo "refused \$s" >>"$tmp/game.log"
  fi
done
EOF
chmod +x "$tmp/build/src/app/lumipoker"
expected_first="$("$game" --which-front-end </dev/null 2>/dev/null | head -n 1 || true)"
[ -n "$expected_first" ] || fail "lumipoker --which-front-end said nothing"

# A port free on both loopback addresses, and the next one, away from 20005
# and below the ports the kernel hands to outgoing connections.
port=""
for ((p = 21000 + RANDOM % 8000; p < 31000; p += 2)); do
  if ! answers 127.0.0.1 "$p" && ! answers 127.0.0.2 "$p" && ! answers 127.0.0.1 $((p + 1)) && ! answers 127.0.0.2 $((p + 1)); then
    port=$p
    break
  fi
done
[ -n "$port" ] || fail "no free port to test with"

run_play() {
  rm -f "$tmp/game.log"
  LUMI_PLAY_PORT="$port" XDG_DATA_HOME="$tmp/data" timeout 60 bash "$play" "$tmp/build" >"$tmp/out" 2>&1 ||
    { cat "$tmp/out" >&2; fail "play.sh failed"; }
  [ "$(head -n 1 "$tmp/out")" = "$expected_first" ] || { cat "$tmp/out" >&2; fail "the first line is not the front-end line"; }
  [ -s "$tmp/game.log" ] || { cat "$tmp/out" >&2; fail "the game did not start"; }
}

# The port taken.
mkdir -p "$tmp/stranger"
"$league" --listen "127.0.0.1:$port" --listen "127.0.0.2:$port" --data-dir "$tmp/stranger" >"$tmp/stranger.log" 2>&1 &
stranger_pid=$!
for _ in $(seq 1 100); do
  grep -q "listening on" "$tmp/stranger.log" 2>/dev/null && break
  sleep 0.05
done
grep -q "listening on" "$tmp/stranger.log" || { cat "$tmp/stranger.log" >&2; fail "the stranger did not start"; }
run_play
next=$((port + 1))
grep -qx "servers 127.0.0.1:$next,127.0.0.2:$next" "$tmp/game.log" || { cat "$tmp/out" "$tmp/game.log" >&2; fail "the game was not sent to the next port"; }
[ "$(grep -c '^trusted ' "$tmp/game.log")" = 2 ] || { cat "$tmp/game.log" >&2; fail "the game's servers did not prove the certificate"; }
grep -q "port $port is taken" "$tmp/out" || { cat "$tmp/out" >&2; fail "the move to another port went unsaid"; }
answers 127.0.0.1 "$next" && fail "the league server outlived the game"
kill -TERM "$stranger_pid"
wait "$stranger_pid" 2>/dev/null || true
stranger_pid=""

# The port free.
run_play
grep -qx "servers 127.0.0.1:$port,127.0.0.2:$port" "$tmp/game.log" || { cat "$tmp/out" "$tmp/game.log" >&2; fail "the game was not sent to the port asked for"; }
[ "$(grep -c '^trusted ' "$tmp/game.log")" = 2 ] || { cat "$tmp/game.log" >&2; fail "the game's servers did not prove the certificate"; }
grep -q "is taken" "$tmp/out" && fail "a free port was called taken"
echo "ok"

#!/usr/bin/env bash
# The lumileague executable: usage, refusals, a real start on loopback, a
# request over TCP, the key kept out of the process list, a clean stop.
set -euo pipefail
bin="$1"
load="${2:-}"
dir=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$bin" --help | grep -q "usage: lumileague" || fail "--help"
set +e
"$bin" --no-such-flag >/dev/null 2>"$dir/err"; [ $? -eq 2 ] || fail "unknown flag should exit 2"
"$bin" --key not-a-number >/dev/null 2>"$dir/err"; [ $? -eq 2 ] || fail "bad key should exit 2"
grep -q "not-a-number" "$dir/err" && fail "the bad key was repeated back"
"$bin" --listen nowhere >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad address should exit 2"
"$bin" --db mysql://x >/dev/null 2>&1; [ $? -eq 1 ] || fail "unknown database should exit 1"
mkdir "$dir/conf.d"
"$bin" --config "$dir/conf.d" >/dev/null 2>"$dir/err"; [ $? -eq 2 ] || fail "a folder as the settings file should exit 2"
grep -q "is a folder" "$dir/err" || fail "a folder as the settings file: $(cat "$dir/err")"
# An address another socket holds is refused before any database is made.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(); print(s.getsockname()[1], flush=True); time.sleep(30)' >"$dir/held" &
holder=$!
for _ in $(seq 1 100); do [ -s "$dir/held" ] && break; sleep 0.05; done
"$bin" --listen "127.0.0.1:$(cat "$dir/held")" --db "sqlite:$dir/fresh/league.db" >/dev/null 2>"$dir/err"; rc=$?
kill "$holder"; wait "$holder" 2>/dev/null
[ $rc -eq 1 ] || fail "an address in use should exit 1, not $rc"
grep -q "cannot listen on" "$dir/err" || fail "an address in use: $(cat "$dir/err")"
[ -e "$dir/fresh" ] && fail "the database was made before the address was refused"
if [ -n "$load" ]; then
  for bad in 0 -1 4x ""; do
    "$load" --db "sqlite:$dir/load.db" --server-threads "$bad" >/dev/null 2>&1; [ $? -eq 2 ] || fail "lumileague-load --server-threads '$bad' should exit 2"
  done
  [ -e "$dir/load.db" ] && fail "lumileague-load made a database for refused flags"
  # A short run beside the bare exchange: both answer every request, and the share is printed.
  "$load" --db "sqlite:$dir/load.db" --server-threads 1 --clients 2 --users 3 --seconds 1 --bare >"$dir/load.out" 2>&1 ||
    fail "lumileague-load --bare: $(cat "$dir/load.out")"
  grep -q "league server / bare exchange: [0-9.]* of its requests/s" "$dir/load.out" || fail "no ratio: $(cat "$dir/load.out")"
  [ "$(grep -c ' 0 failed' "$dir/load.out")" -eq 2 ] || fail "failed requests: $(cat "$dir/load.out")"
fi
set -e

key=918273645546372819
"$bin" --listen 127.0.0.1:0 --db "sqlite:$dir/data/league.db" --key "$key" --threads 2 >"$dir/out" 2>"$dir/log" &
pid=$!
for _ in $(seq 1 100); do
  grep -q "listening on" "$dir/out" 2>/dev/null && break
  sleep 0.05
done
port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$dir/out")
[ -n "$port" ] || { cat "$dir/log" >&2; fail "server did not start"; }
tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q "$key" && fail "the key shows in the process list"

# TOURNAMENT_PARAMS: length 2, code 22. The reply starts with transport status 99.
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf '\x00\x00\x00\x02\x00\x16' >&3
status=$(head -c 1 <&3 | od -An -tu1 | tr -d ' ')
exec 3<&-
[ "$status" = "99" ] || fail "transport status was '$status'"
[ -f "$dir/data/league.db" ] || fail "no database file"
# The database is the server's own: 0600 in a folder of 0700.
[ "$(stat -c %a "$dir/data")" = 700 ] || fail "database folder mode $(stat -c %a "$dir/data")"
for f in "$dir/data"/league.db*; do [ "$(stat -c %a "$f")" = 600 ] || fail "$f has mode $(stat -c %a "$f")"; done

# Without --threads, the network threads follow the cores the process may run on.
if command -v taskset >/dev/null 2>&1; then
  taskset -c 0 "$bin" --listen 127.0.0.1:0 --db "sqlite:$dir/one.db" >"$dir/out1" 2>"$dir/log1" &
  one=$!
  for _ in $(seq 1 100); do grep -q "listening on" "$dir/out1" 2>/dev/null && break; sleep 0.05; done
  kill -TERM "$one"; wait "$one" || true
  grep -q "1 network threads" "$dir/log1" || { cat "$dir/log1" >&2; fail "threads not sized from the CPU mask"; }
fi

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "server did not stop on SIGTERM"
wait "$pid"; rc=$?; pid=""
[ $rc -eq 0 ] || fail "exit status $rc"
grep -q "$key" "$dir/log" "$dir/out" && fail "the key was logged"
echo "lumileague_cli: ok"

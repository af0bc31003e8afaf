#!/usr/bin/env bash
# Frame times at a table while another process keeps the same disk busy
# with fsyncs. Each lumipoker given plays table 1 by itself offscreen
# (--benchmark FRAMES) with a fresh data folder under DIR, once with the disk
# quiet and once while WRITERS processes (2 unless set) each rewrite 32 MiB
# in DIR and sync it, again and again. The writers are started before and
# stopped after each loaded run, by their PIDs. Give DIR on the disk to
# measure, not on a tmpfs.
#
#   bash bench/app/frames_under_disk_load.sh DIR FRAMES lumipoker [lumipoker...]
set -u
dir="${1:?a folder on the disk to measure}"
frames="${2:?a count of frames}"
shift 2
[[ $# -gt 0 ]] || { echo "usage: $0 DIR FRAMES lumipoker [lumipoker...]" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed for the disk's writer" >&2; exit 2; }
work=$(mktemp -d -p "$dir" frames-XXXXXX)
writers="${WRITERS:-2}"
load_pids=()
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  load_pids=()
}
trap 'stop_load; rm -rf "$work"' EXIT

start_load() {
  local n
  for ((n = 0; n < writers; n++)); do
    python3 - "$work/load$n" <<'EOF' &
import os, sys
f = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT, 0o644)
block = os.urandom(1 << 20)
while True:
    for i in range(32):
        os.pwrite(f, block, i << 20)
    os.fsync(f)
EOF
    load_pids+=($!)
  done
  # Under way before the game starts.
  sleep 0.5
}

run() {
  local game="$1" what="$2" data
  data=$(mktemp -d -p "$work" data-XXXXXX)
  echo "$game, $what:"
  "$game" --benchmark "$frames" --data-dir "$data" 2>/dev/null | grep -E '^  (first 3 seconds|after that)'
  echo "  hands written: $(cat "$data"/hand_history/*.txt 2>/dev/null | grep -c 'Hand #')"
  rm -rf "$data"
}

for game in "$@"; do
  run "$game" "disk quiet"
  start_load
  run "$game" "disk busy with $writers other processes' fsyncs"
  stop_load
done

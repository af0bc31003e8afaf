#!/usr/bin/env bash
# A tournament kept in a data folder survives being killed at any moment:
# pokertool mtt is stopped with SIGKILL at random moments (during hands,
# table changes and saves alike) and started again each time. After every
# kill the folder must hold the whole field's chips, no negative stack, a
# field that never grows back, and a hero whose place, once she is out,
# never gets better.
set -u
tool="$1"
kills="${2:-60}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

players_of() { case "$1" in 0) echo 50;; 1) echo 100;; 2) echo 250;; 3) echo 500;; 4) echo 1000;; esac; }

# How long a whole run takes here (a sanitizer's build or a busy machine is
# slower): the kills fall from the start-up to the end of such a run.
t0=$(date +%s%N)
"$tool" mtt --data-dir "$dir/timed" --tournament 3 --seed 1 >/dev/null 2>"$dir/err" || { cat "$dir/err" >&2; fail "a timed run"; }
window=$(( ($(date +%s%N) - t0) / 1000000 ))
((window < 20)) && window=20
rm -rf "$dir/timed"

RANDOM=4242
data="$dir/run0"
mkdir -p "$data"
tournament=3
prev_alive=1000000
out_place=0
done_runs=0
finished=0
killed=0
for ((i = 1; killed < kills && i <= 4 * kills; i++)); do
  "$tool" mtt --data-dir "$data" --tournament "$tournament" --seed "$i" >/dev/null 2>"$dir/err" &
  pid=$!
  # 1 ms to a whole run's time into the run.
  ms=$((1 + RANDOM % window))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rc=$?
  # 137: killed; 0: it finished before the kill; anything else is a failure.
  [[ $rc -eq 137 ]] && killed=$((killed + 1))
  if [[ $rc -ne 137 && $rc -ne 0 ]]; then cat "$dir/err" >&2; fail "run $i exited with $rc"; fi
  status=$("$tool" mtt --data-dir "$data" --status) || fail "status after run $i"
  read -r _ active _ total _ alive _ rank _ over _ negative _ hero <<<"$status"
  if [[ $active -ge 0 ]]; then
    expected=$(( $(players_of "$active") * 1000 ))
    [[ $total -eq $expected ]] || fail "run $i: the field holds $total chips, not $expected ($status)"
    [[ $negative -eq 0 ]] || fail "run $i: $negative negative stacks ($status)"
    [[ $alive -le $prev_alive ]] || fail "run $i: $alive players left after $prev_alive ($status)"
    prev_alive=$alive
    if [[ $out_place -ne 0 ]]; then
      [[ $hero -eq 0 && $alive -eq $out_place ]] || fail "run $i: the hero, out in place $out_place, now $status"
    elif [[ $hero -eq 0 ]]; then
      out_place=$alive
    fi
  fi
  if [[ $over -eq 1 ]]; then
    # Over: the next tournament starts in a fresh folder.
    finished=$((finished + 1))
    data="$dir/run$i"
    mkdir -p "$data"
    prev_alive=1000000
    out_place=0
    tournament=$(( tournament == 3 ? 4 : 3 ))
  fi
  done_runs=$i
done
[[ $killed -ge $kills ]] || fail "only $killed of $done_runs runs were killed"
echo "$done_runs runs, $killed killed and restarted, $finished tournaments finished, every check held"

#!/usr/bin/env bash
# A finished tournament's prize reaches the bankroll exactly once, however
# the game is stopped: pokertool plays a freeroll headless to first place
# (5000 chips), then the game's tournament lobby, which shows the result and
# pays it, is killed with SIGKILL at random moments of its start, again and
# again. After every kill the store holds either no prize and no result shown,
# or both; after a run to its end, both; and a prize once paid stays paid once
# through later kills and runs.
set -u
tool="$1"
game="$2"
kills="${3:-30}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

app="--app-id lumivale.android.offline.poker.mtt.texas.holdem"
start=2000
prize=5000

# The value of a key in the store's file, or the default given.
pref() {
  local value
  value=$(awk -F '\t' -v k="$2" '$2 == k { print $3 }' "$1/prefs" 2>/dev/null)
  echo "${value:-$3}"
}

# The bankroll and the result's flag agree: nothing paid and nothing shown,
# or the prize paid and the result shown.
check() {
  local data="$1" what="$2" bankroll shown
  [[ -f "$data/prefs" ]] || fail "$what: no store"
  ls "$data" | grep -q damaged && fail "$what: the store was damaged"
  bankroll=$(pref "$data" BANKROLL_STRING "$start")
  shown=$(pref "$data" tournamentResultShown 0)
  if [[ $bankroll -eq $start && $shown -eq 0 ]]; then echo unpaid; return; fi
  if [[ $bankroll -eq $((start + prize)) && $shown -eq 1 ]]; then echo paid; return; fi
  fail "$what: bankroll $bankroll with the result shown $shown"
}

finished="$dir/finished"
mkdir -p "$finished"
out=$("$tool" mtt --tournament 0 --seed 68 --data-dir "$finished") || fail "pokertool mtt"
grep -q "^place 1, prize $prize chips" <<<"$out" || fail "the seeded freeroll did not end in first place: $out"
[[ $(check "$finished" "before the lobby") == unpaid ]] || fail "paid before the lobby"

# How long a whole run takes here (a sanitizer's build or a busy machine is
# slower): the kills fall from the start-up to the end of such a run, so
# some come before the payment and some after.
timed="$dir/timed"
cp -r "$finished" "$timed"
t0=$(date +%s%N)
"$game" --data-dir "$timed" $app --frames 20 --screenshot "$timed/shot.png" >/dev/null 2>"$dir/err" ||
  { cat "$dir/err" >&2; fail "a timed run did not finish"; }
window=$(( ($(date +%s%N) - t0) / 1000000 ))
((window < 160)) && window=160
rm -rf "$timed"

RANDOM=1515
killed=0
paid_by_kill=0
for ((i = 1; killed < kills && i <= 3 * kills; i++)); do
  data="$dir/run$i"
  cp -r "$finished" "$data"
  # Killed once or twice: the second time after the prize may be paid.
  for ((k = 0; k < 1 + i % 2; k++)); do
    "$game" --data-dir "$data" $app --frames 100000 --screenshot "$data/shot.png" >/dev/null 2>"$dir/err" &
    pid=$!
    # From the start-up to the lobby's first frames.
    delay=$((10 + RANDOM % window))
    sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rc=$?
    [[ $rc -eq 137 ]] || { cat "$dir/err" >&2; fail "run $i exited with $rc before the kill"; }
    killed=$((killed + 1))
    state=$(check "$data" "run $i, kill $k")
    [[ $state == paid ]] && paid_by_kill=$((paid_by_kill + 1))
  done
  # A run to its end pays the prize if no earlier run did, and only then.
  "$game" --data-dir "$data" $app --frames 20 --screenshot "$data/shot.png" >/dev/null 2>"$dir/err" ||
    { cat "$dir/err" >&2; fail "run $i did not finish"; }
  [[ $(check "$data" "run $i, to its end") == paid ]] || fail "run $i: the prize was not paid"
  "$game" --data-dir "$data" $app --frames 20 --screenshot "$data/shot.png" >/dev/null 2>"$dir/err" ||
    fail "run $i did not finish again"
  [[ $(check "$data" "run $i, again") == paid ]] || fail "run $i: paid again"
  rm -rf "$data"
done
[[ $killed -ge $kills ]] || fail "only $killed kills"
# The kills must have fallen on both sides of the payment.
[[ $paid_by_kill -gt 0 && $paid_by_kill -lt $killed ]] || fail "$paid_by_kill of $killed kills came after the payment"
echo "ok: $killed kills within $window ms, $paid_by_kill after the prize was paid, never paid twice or lost"

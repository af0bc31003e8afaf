#!/usr/bin/env bash
# pokertool's engine commands end to end: eval, enumerate, sim.
set -u
tool="$1"
fail=0
out=$(mktemp)
trap 'rm -f "$out"' EXIT
expect_exit() {  # code description command...
  local want="$1" what="$2"; shift 2
  "$@" >"$out" 2>&1
  local got=$?
  if [ "$got" != "$want" ]; then echo "FAIL: $what: exit $got, wanted $want"; cat "$out"; fail=1; fi
}
expect_out() {  # description expected-text command...
  local what="$1" want="$2"; shift 2
  local got
  got=$("$@" 2>&1)
  if [ "$got" != "$want" ]; then printf 'FAIL: %s\n  got:  %s\n  want: %s\n' "$what" "$got" "$want"; fail=1; fi
}

expect_out "royal flush" "10354688 a Royal Flush" "$tool" eval As Ks Qs Js Ts
expect_out "seven cards" "8220672 a Full House, Kings over Sevens" "$tool" eval Kc Kd 2h Kh 7s 7c 3d
expect_out "stdin" "$(printf '9031680 Four Nines\n2022585 the High Card, Ace')" \
  bash -c "printf '9c 9d 9h 9s Kc\n\nAc,Kd,Qh,Js,9c\n' | '$tool' eval --stdin"
expect_exit 2 "malformed card" "$tool" eval As Ks Qs Js 1s
grep -q "argument 5 '1s'" "$out" || { echo "FAIL: the malformed card is not named"; cat "$out"; fail=1; }
expect_exit 2 "repeated card" "$tool" eval As Ks Qs As Ts
grep -q "argument 4 'As' repeats argument 1" "$out" || { echo "FAIL: the repeat is not named"; cat "$out"; fail=1; }
expect_exit 2 "six cards" "$tool" eval As Ks Qs Js Ts 9s
grep -q "expected 5 or 7 cards, got 6" "$out" || { echo "FAIL: the count is not named"; cat "$out"; fail=1; }
expect_exit 2 "bad stdin line" bash -c "printf 'As Ks Qs Js Ts\nAs Ks\n' | '$tool' eval --stdin"
grep -q "line 2" "$out" || { echo "FAIL: the bad line is not named"; cat "$out"; fail=1; }

expect_exit 0 "enumerate 5" "$tool" enumerate 5
grep -q "^Straight Flush *40$" "$out" && grep -q "^High Card *1302540$" "$out" && grep -q "distinct values 7462" "$out" ||
  { echo "FAIL: enumerate 5 counts"; cat "$out"; fail=1; }
# Seven cards: five cards grow a card a level, the last two come from a list
# of pairs, and the categories are counted in packed fields of two widths;
# the known totals of all 133,784,560 hands.
expect_exit 0 "enumerate 7" "$tool" enumerate 7 --threads 2
grep -q "^Straight Flush *41584$" "$out" && grep -q "^Four of a Kind *224848$" "$out" && grep -q "^Full House *3473184$" "$out" &&
  grep -q "^Flush *4047644$" "$out" && grep -q "^Straight *6180020$" "$out" && grep -q "^Three of a Kind *6461620$" "$out" &&
  grep -q "^Two Pair *31433400$" "$out" && grep -q "^Pair *58627800$" "$out" &&
  grep -q "^High Card *23294460$" "$out" && grep -q "hands 133784560, distinct values 4824" "$out" ||
  { echo "FAIL: enumerate 7 counts"; cat "$out"; fail=1; }
expect_exit 2 "enumerate 6" "$tool" enumerate 6
# Threads share the work out, and neither the counts nor the distinct values
# depend on how many there are.
expect_exit 0 "enumerate 5 on five threads" "$tool" enumerate 5 --threads 5
grep -q "^High Card *1302540$" "$out" && grep -q "hands 2598960, distinct values 7462" "$out" ||
  { echo "FAIL: enumerate 5 on five threads"; cat "$out"; fail=1; }
# Odds over more than one block of trials: the same estimate for a seed on
# one thread or three.
odds_on() { "$tool" odds AsKd 7c8d9h --trials 2500000 --seed 9 --threads "$1" | grep '^simulated:'; }
one=$(odds_on 1); three=$(odds_on 3)
[ -n "$one" ] && [ "$one" = "$three" ] || { printf 'FAIL: odds differ by threads\n  1: %s\n  3: %s\n' "$one" "$three"; fail=1; }
expect_exit 2 "odds on no threads" "$tool" odds AsKd --threads 0

expect_exit 0 "sim" "$tool" sim --hands 300 --seed 3 --opponents 3
grep -q "hands played 300" "$out" || { echo "FAIL: sim report"; cat "$out"; fail=1; }
grep -q "^referee: 0 faults in 300 hands" "$out" || { echo "FAIL: the referee's report"; cat "$out"; fail=1; }
# Random players also ask for sizes the table does not allow: turned into
# the nearest legal action and counted, never a fault.
expect_exit 0 "sim with random players" "$tool" sim --hands 500 --seed 4 --random
grep -Eq "illegal requests turned into the nearest legal action: [1-9][0-9]* below the minimum raise" "$out" ||
  { echo "FAIL: no illegal request counted"; cat "$out"; fail=1; }
"$tool" sim --hands 200 --seed 9 >"$out.a" 2>&1 && "$tool" sim --hands 200 --seed 9 >"$out.b" 2>&1
diff <(grep -v hands/s "$out.a") <(grep -v hands/s "$out.b") >/dev/null || { echo "FAIL: a seeded sim is not repeatable"; fail=1; }
rm -f "$out.a" "$out.b"
# Past one table the hands are spread over tables with generators of their
# own: the same report for a seed whether one worker plays them or three.
"$tool" sim --hands 4500 --seed 9 --threads 1 >"$out.a" 2>&1 && "$tool" sim --hands 4500 --seed 9 --threads 3 >"$out.b" 2>&1
grep -q "3 tables of up to 2000 hands, 3 threads" "$out.b" || { echo "FAIL: the tables are not reported"; cat "$out.b"; fail=1; }
diff <(grep -v 'hands/s\|thread' "$out.a") <(grep -v 'hands/s\|thread' "$out.b") ||
  { echo "FAIL: the thread count changes a seeded sim"; fail=1; }
grep -q "^referee: 0 faults in 4500 hands" "$out.b" || { echo "FAIL: the tables' referee counts"; cat "$out.b"; fail=1; }
rm -f "$out.a" "$out.b"
for n in 0 -2; do
  expect_exit 2 "sim with --threads $n" "$tool" sim --hands 5 --threads "$n"
  grep -q "threads wants a count from 1" "$out" || { echo "FAIL: --threads $n is not explained"; cat "$out"; fail=1; }
done
# Hand history: the hands of three tables played by three workers, joined in
# order, check clean from their text alone; edited copies are named by hand
# and line.
history="$out.history"
check_clean() {  # description file hands
  "$tool" history check "$2" >"$out" 2>&1
  local got=$?
  if [ "$got" = 0 ] && grep -q "^$3 hands read and checked" "$out"; then return; fi
  echo "FAIL: $1: exit $got"; tail -20 "$out"; fail=1
}
expect_exit 0 "sim with a history" "$tool" sim --hands 4500 --seed 5 --random --threads 3 --history "$history"
[ "$(grep -c '^PokerStars Hand #' "$history")" = 4500 ] || { echo "FAIL: the history does not hold 4500 hands"; fail=1; }
[ -z "$(ls "$history".part* 2>/dev/null)" ] || { echo "FAIL: the history's parts were left behind"; fail=1; }
check_clean "history check" "$history" 4500
# Give the first pot collected in the 4000th hand one chip more.
n4000=$(grep '^PokerStars Hand #' "$history" | sed -n 4000p | sed 's/^PokerStars Hand #\([0-9]*\):.*/\1/')
awk -v n="$n4000" 'BEGIN{h=0} $0 ~ "^PokerStars Hand #" n ":" {h=1} h==1 && / collected \$/ {sub(/collected \$[0-9]+/, "&1"); h=2} {print}' "$history" >"$history.edited"
expect_exit 1 "history check of an edited hand" "$tool" history check "$history.edited"
grep -q "^hand #$n4000, line [0-9]*: pot:" "$out" || { echo "FAIL: the edited hand is not named"; cat "$out"; fail=1; }
grep -qE "^4500 hands read, [0-9]+ without a fault; [0-9]+ faults: .*[0-9]+ pot" "$out" || { echo "FAIL: no count by kind"; tail -1 "$out"; fail=1; }
# A folder: every file in it; one with no history at all is refused.
mkdir -p "$out.dir/empty"
cp "$history" "$out.dir/a.txt"
check_clean "history check of a folder" "$out.dir" 4500
expect_exit 2 "history check of an empty folder" "$tool" history check "$out.dir/empty"
grep -q "no hand history in" "$out" || { echo "FAIL: an empty folder is not explained"; cat "$out"; fail=1; }
rm -rf "$out.dir"
printf 'date,amount\n2026-12-24,5\n' >"$history.csv"
expect_exit 2 "history check of another format" "$tool" history check "$history.csv"
grep -q "is not a hand history" "$out" || { echo "FAIL: another format is not explained"; cat "$out"; fail=1; }
# A tournament's hands, antes and table changes included, in one history.
expect_exit 0 "mtt with a history" "$tool" mtt --tournament 2 --seed 13 --history "$history"
check_clean "history check of a tournament" "$history" "$(grep -c '^PokerStars Hand #' "$history")"
grep -q "posts the ante" "$history" || { echo "FAIL: no ante in the tournament's history"; fail=1; }
[ -z "$(grep '^PokerStars Hand #' "$history" | cut -d: -f1 | sort | uniq -d)" ] || { echo "FAIL: a hand number repeats"; fail=1; }
rm -f "$history" "$history.edited" "$history.csv"
expect_exit 2 "sim without hands" "$tool" sim --seed 1
expect_exit 2 "sim with 2 opponents" "$tool" sim --hands 5 --opponents 2
exit $fail

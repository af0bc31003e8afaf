#!/usr/bin/env bash
# The data tools end to end: the chart generator reproduces the shipped
# charts byte for byte, data verify passes on the shipped data and names
# what is wrong with damaged copies, and odds and sim at the command line.
set -u
tool="$1" datagen="$2" resources="$3"
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out="$tmp/out"
expect() {  # exit-code fragment description command...
  local want="$1" fragment="$2" what="$3"; shift 3
  "$@" >"$out" 2>&1
  local got=$?
  if [ "$got" != "$want" ]; then echo "FAIL: $what: exit $got, wanted $want"; cat "$out"; fail=1; return; fi
  if [ -n "$fragment" ] && ! grep -q -- "$fragment" "$out"; then echo "FAIL: $what: no '$fragment'"; cat "$out"; fail=1; fi
}

"$datagen" --quiet --out "$tmp/gen" charts || { echo "FAIL: datagen charts"; fail=1; }
for seat in BTN SB LJ HJ CO; do
  cmp -s "$tmp/gen/charts/$seat.txt" "$resources/charts/$seat.txt" || { echo "FAIL: charts/$seat differs from the generator's"; fail=1; }
done

expect 0 "all data files are sound" "verify the shipped data" "$tool" data verify --resources "$resources"
grep -q "expert_equity: *169 classes x 50 shares; aces against all hands 0.85" "$out" || { echo "FAIL: the expert table is not reported"; cat "$out"; fail=1; }

# The expert table is remade byte for byte from the odds it reads, whatever the number of jobs.
mkdir -p "$tmp/expert"
cp "$resources"/hole_card_odds_*.bytes "$tmp/expert/"
"$datagen" --quiet --jobs 2 --out "$tmp/expert" expert || { echo "FAIL: datagen expert"; fail=1; }
cmp -s "$tmp/expert/expert_equity.bytes" "$resources/expert_equity.bytes" || { echo "FAIL: expert_equity differs from the generator's"; fail=1; }

cp -r "$resources" "$tmp/bad"
head -c 1000000 "$resources/states_22m.bytes" >"$tmp/bad/states_22m.bytes"
printf '1.0\tabc\n' >"$tmp/bad/charts/CO.txt"
head -c 3000 "$resources/expert_equity.bytes" >"$tmp/bad/expert_equity.bytes"
expect 1 "states_22m: *ERROR the file is short" "a short states file" "$tool" data verify --resources "$tmp/bad"
grep -q "charts/CO: *ERROR 1 cells are not numbers" "$out" || { echo "FAIL: the bad chart cell is not reported"; cat "$out"; fail=1; }
grep -q "expert_equity: *ERROR it holds 3000 bytes" "$out" || { echo "FAIL: the short expert table is not reported"; cat "$out"; fail=1; }
for size in 0 2; do
  head -c $size "$resources/ranges_22m.bytes" >"$tmp/bad/ranges_22m.bytes"
  expect 1 "ranges_22m: *ERROR the file is $size bytes, shorter than its 4-byte header" "a ranges file of $size bytes" \
    "$tool" data verify --resources "$tmp/bad"
done
rm "$tmp/bad/ranges_22m.bytes"
expect 1 "the hand ranges \"ranges_22m\" are missing" "missing ranges" "$tool" data verify --resources "$tmp/bad"

expect 0 "table: *win 0.8" "preflop odds" "$tool" odds AhAd --trials 2000 --seed 4
expect 0 "win 1.0000" "the nuts on the river" "$tool" odds AhKh QhJhTh2c3d --trials 500 --seed 4
expect 2 "HOLE 'Ah1d'" "a bad hole card" "$tool" odds Ah1d
expect 2 "BOARD 'QhJh'" "a board of two cards" "$tool" odds AhKh QhJh
expect 2 "repeats the card Ah" "a repeated card" "$tool" odds AhKh QhAh2c
expect 2 "--opponents" "too many opponents" "$tool" odds AhKh --opponents 10
expect 2 "what the counters hold" "more trials than the counters hold" "$tool" odds AhKh --trials 2147483648

expect 0 "hands played 200" "sim with a caller" "$tool" sim --hands 200 --seed 2 --caller 3 --charts
grep -q "^   3  caller" "$out" || { echo "FAIL: the caller's seat is not reported"; cat "$out"; fail=1; }
exit $fail

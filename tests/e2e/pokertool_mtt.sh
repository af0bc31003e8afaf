#!/usr/bin/env bash
# pokertool mtt from the outside: its usage errors, a whole seeded
# tournament and what it prints, the same seed giving the same result, and
# the status of a data folder.
set -u
tool="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

for args in "" "--tournament 5" "--tournament 1 --seed x" "--tournament 1 --frobnicate" "--status"; do
  # shellcheck disable=SC2086
  "$tool" mtt $args >/dev/null 2>&1
  rc=$?
  [[ $rc -eq 2 ]] || fail "'mtt $args' exited $rc, not 2"
done

out=$("$tool" mtt --tournament 0 --seed 5) || fail "a whole tournament failed: $out"
grep -q '^tournament 0 (50 players), seed 5$' <<<"$out" || fail "no heading in: $out"
grep -Eq '^place [0-9]+, prize [0-9]+ chips$' <<<"$out" || fail "no place in: $out"
grep -Eq '^hands [0-9]+, table changes [0-9]+, blind level [0-9]+$' <<<"$out" || fail "no hands in: $out"
grep -Eq '^invariants checked [0-9]+ times: the field.s total stays 50000 chips, no stack is negative: held$' <<<"$out" ||
  fail "no invariants in: $out"
grep -Eq '^time [0-9.]+ s$' <<<"$out" || fail "no time in: $out"
again=$("$tool" mtt --tournament 0 --seed 5)
[[ "$(grep -v '^time' <<<"$out")" == "$(grep -v '^time' <<<"$again")" ]] || fail "seed 5 played differently"

# A paid place pays what the prize table says.
place=$(sed -n 's/^place \([0-9]*\), prize \([0-9]*\) chips$/\1/p' <<<"$out")
prize=$(sed -n 's/^place \([0-9]*\), prize \([0-9]*\) chips$/\2/p' <<<"$out")
expected=0
[[ $place -le 5 ]] && expected=$(( (6 - place) * 1000 ))
[[ $prize -eq $expected ]] || fail "place $place paid $prize, not $expected"

status=$("$tool" mtt --data-dir "$dir" --status) || fail "status of an empty folder"
[[ "$status" == "active -1 "* ]] || fail "an empty folder says: $status"
"$tool" mtt --data-dir "$dir" --tournament 1 --seed 2 >/dev/null || fail "a run in a folder failed"
status=$("$tool" mtt --data-dir "$dir" --status)
read -r _ active _ total _ _ _ _ _ over _ _ <<<"$status"
[[ $active -eq 1 && $total -eq 100000 && $over -eq 1 ]] || fail "after a whole run the folder says: $status"

# The status only reads: damaged preferences stay where the game will find them.
damaged="$dir/damaged"
mkdir -p "$damaged"
printf 'lumivale-prefs 1\ni\tbankroll\t5' >"$damaged/prefs"
"$tool" mtt --data-dir "$damaged" --status >/dev/null 2>&1 || fail "status of damaged preferences"
[[ "$(cat "$damaged/prefs")" == $'lumivale-prefs 1\ni\tbankroll\t5' ]] || fail "the status moved damaged preferences"
[[ -z "$(ls "$damaged" | grep damaged-)" ]] || fail "the status made a damaged copy: $(ls "$damaged")"
echo "pokertool mtt: usage, output, repeatability and status as expected"

#!/usr/bin/env bash
# pokertool's command line: help, version, and bad usage exiting 2.
set -u
tool="$1"
fail=0
check() {  # expected-exit description command...
  local want="$1" what="$2"; shift 2
  "$@" >/tmp/pokertool-e2e.$$ 2>&1
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: exit $got, wanted $want"; cat /tmp/pokertool-e2e.$$; fail=1
  fi
}
check 0 "--help" "$tool" --help
check 0 "version" "$tool" version
check 0 "--version" "$tool" --version
check 2 "no arguments" "$tool"
check 2 "unknown option" "$tool" --frobnicate
check 2 "unknown command" "$tool" frobnicate
check 2 "version with an argument" "$tool" version extra
# The levels --bots takes are the opponents' levels by name.
check 0 "sim --bots expert" "$tool" sim --hands 3 --seed 1 --bots expert
check 0 "sim --bots classic" "$tool" sim --hands 3 --seed 1 --bots classic
check 2 "sim --bots by label" "$tool" sim --hands 3 --bots Expert
check 2 "sim --bots missing" "$tool" sim --hands 3 --bots
check 0 "duel --strategy expert" "$tool" duel --strategy expert --hands 20 --batch 10
check 2 "duel --strategy unknown" "$tool" duel --strategy nobody --hands 20
"$tool" version | grep -Eq '^pokertool [0-9]+\.[0-9]+\.[0-9]+$' || { echo "FAIL: version text"; fail=1; }
"$tool" --help | grep -q 'version' || { echo "FAIL: help lists commands"; fail=1; }
rm -f /tmp/pokertool-e2e.$$
exit $fail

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
"$tool" version | grep -Eq '^pokertool [0-9]+\.[0-9]+\.[0-9]+$' || { echo "FAIL: version text"; fail=1; }
"$tool" --help | grep -q 'version' || { echo "FAIL: help lists commands"; fail=1; }
rm -f /tmp/pokertool-e2e.$$
exit $fail

#!/usr/bin/env bash
# Runs every test binary of a build once more with its cases in a random
# order, so a case that only passes after (or before) another one shows up.
# The seed is printed; LUMI_SHUFFLE_SEED repeats an order.
#   bash scripts/shuffle-tests.sh [build-dir]
set -euo pipefail
build="${1:-build}"
seed="${LUMI_SHUFFLE_SEED:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}"
echo "shuffled test run, seed $seed (LUMI_SHUFFLE_SEED=$seed repeats it)"
failed=()
for binary in "$build"/tests/*/*_tests; do
  [ -x "$binary" ] || continue
  if ! "$binary" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$binary.shuffled.log" 2>&1; then
    failed+=("$binary")
    grep -E '^\[  FAILED  \]' "$binary.shuffled.log" >&2 || tail -n 20 "$binary.shuffled.log" >&2
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "failed in shuffled order (seed $seed): ${failed[*]}" >&2
  exit 1
fi
echo "every test binary passed in shuffled order"

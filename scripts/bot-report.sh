#!/usr/bin/env bash
# The computer opponents' report card: every simple strategy against both
# levels, heads-up and six-handed, the levels against each other, and each
# level's style in self-play. Lines run in parallel (JOBS, at most 6).
#   scripts/bot-report.sh [BUILD] [HANDS] [SEEDS]
set -euo pipefail
build=${1:-build}
hands=${2:-200000}
seeds=${3:-4}
jobs=${JOBS:-6}
(( jobs > 6 )) && jobs=6
tool="$build/tools/pokertool/pokertool"
lines=()
for bots in ${LEVELS:-classic expert}; do
  for opp in 1 5; do
    for s in call raise-pot raise-min random tight pot-odds overbet shove shove-preflop; do
      lines+=("--strategy $s --bots $bots --opponents $opp")
    done
    lines+=("--strategy self --bots $bots --opponents $opp")
  done
done
for opp in 1 5; do
  lines+=("--strategy classic --bots expert --opponents $opp")
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
n=0
for l in "${lines[@]}"; do
  printf '%03d %s\n' "$n" "$l"
  n=$((n + 1))
done | xargs -P "$jobs" -L1 sh -c 'id=$0; "'"$tool"'" duel "$@" --hands '"$hands"' --seeds '"$seeds"' > "'"$out"'/$id.txt"'
cat "$out"/*.txt

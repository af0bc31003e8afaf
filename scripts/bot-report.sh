#!/usr/bin/env bash
# The computer opponents' report card: every simple strategy against both
# levels, heads-up and six-handed, the levels against each other, each
# level's style in self-play, and the local best response against each
# level. Lines run in parallel (JOBS, at most 4). The regression table:
# with CHECK=1 it fails when a simple strategy's upper bound against the
# expert level is not below zero. A reduced run for a quick look:
#   HANDS=20000 scripts/bot-report.sh build 20000 2
#   scripts/bot-report.sh [BUILD] [HANDS] [SEEDS]
set -euo pipefail
build=${1:-build}
hands=${2:-200000}
seeds=${3:-4}
jobs=${JOBS:-4}
(( jobs > 4 )) && jobs=4
lbrHands=${LBR_HANDS:-$(( hands / 10 ))}
tool="$build/tools/pokertool/pokertool"
strategies="call raise-pot raise-min random tight pot-odds overbet shove shove-preflop check-raise barrel min-bet
  river-overbet float limp-call three-bet station-value nit-shove stab small-cbet"
lines=()
for bots in ${LEVELS:-classic expert}; do
  for opp in 1 5; do
    for s in $strategies; do
      lines+=("duel --strategy $s --bots $bots --opponents $opp --hands $hands --seeds $seeds")
    done
    lines+=("duel --strategy self --bots $bots --opponents $opp --hands $hands --seeds $seeds")
    lines+=("lbr --bots $bots --opponents $opp --hands $lbrHands --seeds $seeds")
  done
done
for opp in 1 5; do
  lines+=("duel --strategy classic --bots expert --opponents $opp --hands $hands --seeds $seeds")
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
n=0
for l in "${lines[@]}"; do
  printf '%03d %s\n' "$n" "$l"
  n=$((n + 1))
done | xargs -P "$jobs" -L1 sh -c 'id=$0; "'"$tool"'" "$@" > "'"$out"'/$id.txt"'
cat "$out"/*.txt
if [[ "${CHECK:-0}" == 1 ]]; then
  # "NAME vs expert FORMAT N hands K seeds  hero X bb/100  [LO, HI]"
  failed=$(grep -E '^[a-z-]+ +vs expert' "$out"/*.txt -h | grep -vE '^(self|classic|lbr) ' |
           awk -F'[][,]' '{ hi = $3 + 0; if (hi >= 0) print }' || true)
  if [[ -n "$failed" ]]; then
    echo "strategies the expert level does not beat:" >&2
    echo "$failed" >&2
    exit 1
  fi
fi

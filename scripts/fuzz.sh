#!/usr/bin/env bash
# Replays every fuzz target's corpus (fuzz/corpus/<target>), then fuzzes
# each target for SECONDS seconds. New inputs go to a scratch folder, not
# into the kept corpus; a crash, a time-out or an allocation over the limit
# stops the script with the input kept in BUILD/fuzz-findings.
#   scripts/fuzz.sh BUILD [SECONDS] [TARGET...]
set -euo pipefail
build="${1:?usage: fuzz.sh BUILD [SECONDS] [TARGET...]}"
seconds="${2:-20}"
shift $(( $# >= 2 ? 2 : 1 ))
cd "$(dirname "$0")/.."
corpus=fuzz/corpus
findings="$build/fuzz-findings"
mkdir -p "$findings"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$corpus"/*/; do targets+=("$(basename "$dir")"); done
fi

# Limits: a reader must never ask for more than the bytes it was given
# could justify, nor take seconds over a small file.
limits=(-rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=10 -max_len=65536 -print_final_stats=0)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for target in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz: no $binary (build with -DLUMI_FUZZ=ON)" >&2
    exit 1
  fi
  seeds="$corpus/$target"
  echo "fuzz: $target: replaying $(ls "$seeds" | wc -l) inputs"
  "$binary" "${limits[@]}" -runs=0 -artifact_prefix="$findings/$target-" "$seeds" 2>"$findings/$target.log" ||
    { tail -40 "$findings/$target.log" >&2; exit 1; }
  if [ "$seconds" -gt 0 ]; then
    scratch="$(mktemp -d)"
    echo "fuzz: $target: fuzzing for ${seconds}s"
    if ! "$binary" "${limits[@]}" -max_total_time="$seconds" -artifact_prefix="$findings/$target-" \
        "$scratch" "$seeds" 2>"$findings/$target.log"; then
      rm -rf "$scratch"
      tail -40 "$findings/$target.log" >&2
      echo "fuzz: $target failed; the input is in $findings" >&2
      exit 1
    fi
    grep -E "^Done [0-9]+ runs" "$findings/$target.log" | tail -1 || true
    rm -rf "$scratch"
  fi
done
echo "fuzz: every target clean"

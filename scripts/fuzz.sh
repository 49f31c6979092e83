#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (the "fuzz" preset, in
# build/fuzz) and runs every target listed in build/fuzz/fuzz-targets.txt,
# each from its checked-in corpus (fuzz/corpus/TARGET) and what earlier runs
# found (build/fuzz/corpus/TARGET). Stops at the first finding, which is
# left in build/fuzz/findings/ and fails the run.
#
# Usage: scripts/fuzz.sh [--seconds N | --long | --runs N] [TARGET...]
#   --seconds N  run each target for N seconds (the default, 20)
#   --long       run each target for 10,000,000 inputs
#   --runs N     run each target for N inputs
# A count of inputs is run in slices of at most 500,000, each a libFuzzer
# process of its own on the target's shared corpus, as many at a time as
# there are cores: the slow targets then take every core the fast ones leave.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=20
runs=
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; runs=; shift 2 ;;
    --long) runs=10000000; shift ;;
    --runs) runs=$2; shift 2 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done

cmake --preset fuzz >/dev/null
mapfile -t registered < <(cut -d' ' -f1 build/fuzz/fuzz-targets.txt)
if [ $# -gt 0 ]; then wanted=("$@"); else wanted=("${registered[@]}"); fi
programs=()
for target in "${wanted[@]}"; do
  program=$(awk -v t="$target" '$1 == t { print $2 }' build/fuzz/fuzz-targets.txt)
  if [ -z "$program" ]; then
    echo "fuzz.sh: no fuzz target $target; the targets are: ${registered[*]}" >&2
    exit 2
  fi
  programs+=("$program")
done

cmake --build --preset fuzz -j "$(nproc)" --target "${wanted[@]}" >/dev/null

case "$seconds$runs" in
  *[!0-9]* | "") echo "fuzz.sh: --seconds and --runs take a whole number" >&2; exit 2 ;;
esac

# The jobs, as "TARGET INDEX LIMIT": one per target for a time, or the
# target's slices for a count, taken slice by slice across the targets.
slice=500000
jobs=()
if [ -z "$runs" ]; then
  for index in "${!wanted[@]}"; do jobs+=("${wanted[$index]} $index -max_total_time=$seconds"); done
else
  for ((done_runs = 0; done_runs < runs; done_runs += slice)); do
    count=$((runs - done_runs < slice ? runs - done_runs : slice))
    for index in "${!wanted[@]}"; do jobs+=("${wanted[$index]} $index -runs=$count"); done
  done
fi

# One libFuzzer process per core at a time.
mkdir -p build/fuzz/findings
rm -f build/fuzz/*.log
declare -A running=()   # process id -> its log
declare -A inputs=()    # target -> inputs run
declare -A seconds_taken=()  # target -> seconds its processes took, summed
declare -A left=()      # target -> its jobs not yet ended
for job in "${jobs[@]}"; do
  target=${job%% *}
  left[$target]=$((${left[$target]:-0} + 1))
done
summary() {
  local target=$1
  local rate=$((${inputs[$target]} / (${seconds_taken[$target]} > 0 ? ${seconds_taken[$target]} : 1)))
  echo "$target: ${inputs[$target]} inputs ($rate a second), no finding"
}
report() {
  local pid status log target ran took
  set +e
  wait -n -p pid "${!running[@]}"
  status=$?
  set -e
  log=${running[$pid]}
  unset "running[$pid]"
  target=$(basename "$log" .log)
  target=${target%.*}
  if [ "$status" -ne 0 ]; then
    # The first finding stops the rest.
    [ ${#running[@]} -eq 0 ] || kill "${!running[@]}" 2>/dev/null || true
    wait || true
    tail -n 40 "$log" >&2
    echo "fuzz.sh: $target found a fault; the input is in build/fuzz/findings/ (log: $log)" >&2
    exit 1
  fi
  ran=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  inputs[$target]=$((${inputs[$target]:-0} + ${ran:-0}))
  seconds_taken[$target]=$((${seconds_taken[$target]:-0} + ${took:-0}))
  left[$target]=$((${left[$target]} - 1))
  if [ "${left[$target]}" -eq 0 ]; then summary "$target"; fi
}
for number in "${!jobs[@]}"; do
  read -r target index limit <<<"${jobs[$number]}"
  while [ ${#running[@]} -ge "$(nproc)" ]; do report; done
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  log=build/fuzz/$target.$number.log
  # Leaks count as findings too; a slow input is one after 10 s.
  "${programs[$index]}" "$limit" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$target-" "$corpus" "fuzz/corpus/$target" \
    >"$log" 2>&1 &
  running[$!]=$log
done
while [ ${#running[@]} -gt 0 ]; do report; done

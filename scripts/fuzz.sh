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
set -euo pipefail
cd "$(dirname "$0")/.."
limit=(-max_total_time=20)
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    --long) limit=(-runs=10000000); shift ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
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

# One run per core at a time: a libFuzzer run is one process on one core, so
# on two cores the targets take half as long, each still for its own limit.
mkdir -p build/fuzz/findings
declare -A running=()  # process id -> target
report() {
  local pid status target runs
  set +e
  wait -n -p pid "${!running[@]}"
  status=$?
  set -e
  target=${running[$pid]}
  unset "running[$pid]"
  if [ "$status" -ne 0 ]; then
    # The first finding stops the rest.
    [ ${#running[@]} -eq 0 ] || kill "${!running[@]}" 2>/dev/null || true
    wait || true
    tail -n 40 "build/fuzz/$target.log" >&2
    echo "fuzz.sh: $target found a fault; the input is in build/fuzz/findings/ (log: build/fuzz/$target.log)" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build/fuzz/$target.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "build/fuzz/$target.log")
  echo "$target: ${runs:-?} inputs (${rate:-?} a second), no finding"
}
for index in "${!wanted[@]}"; do
  target=${wanted[$index]}
  while [ ${#running[@]} -ge "$(nproc)" ]; do report; done
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  # Leaks count as findings too; a slow input is one after 10 s.
  "${programs[$index]}" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$target-" "$corpus" "fuzz/corpus/$target" \
    >"build/fuzz/$target.log" 2>&1 &
  running[$!]=$target
done
while [ ${#running[@]} -gt 0 ]; do report; done

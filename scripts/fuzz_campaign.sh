#!/usr/bin/env bash
# A long fuzz campaign: builds the libFuzzer targets with the fuzz preset and runs each (or the ones named)
# for FUZZ_RUNS inputs (default 10,000,000), one target per core at once. New inputs are kept in
# fuzz/corpus/<target>/ next to the committed seeds (git ignores them: their names are content hashes), so
# the next campaign and scripts/fuzz.sh start from everything found so far. A target that breaks an
# invariant stops at once; its input is kept under <build dir>/artifacts/<target>/ and the script fails.
# With FUZZ_KEEP_GOING=1 it runs on past broken invariants instead (libFuzzer's fork mode), keeping every
# breaking input, and reports how many it found. Each target's log is <build dir>/campaign/<target>.log.
#   scripts/fuzz_campaign.sh [target...]
#   FUZZ_RUNS      inputs per target (default 10000000)
#   FUZZ_MAX_SECONDS stop a target after this long even if it has not run FUZZ_RUNS inputs (default: no limit)
#   FUZZ_JOBS      targets run at once (default 4, or fewer cores)
#   FUZZ_KEEP_GOING 1: do not stop at the first broken invariant
#   FUZZ_BUILD_DIR build folder (default: the preset's build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${FUZZ_RUNS:-10000000}"

build_args=()
build="build/fuzz"
if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  build="$FUZZ_BUILD_DIR"
  build_args=(-B "$build")
fi
cmake --preset fuzz "${build_args[@]}" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi
cores=$(nproc 2>/dev/null || echo 2)
jobs="${FUZZ_JOBS:-$((cores > 4 ? 4 : cores))}"  # the machine is shared
build_jobs=$((jobs > 6 ? 6 : jobs))  # the machine is shared
cmake --build "$build" -j "$build_jobs" --target "${targets[@]}"

mkdir -p "$build/campaign"
run_one() {
  local target="$1"
  local artifacts="$build/artifacts/$target"
  mkdir -p "$artifacts" "fuzz/corpus/$target"
  local log="$build/campaign/$target.log"
  local mode=()
  if [ -n "${FUZZ_MAX_SECONDS:-}" ]; then
    mode+=(-max_total_time="$FUZZ_MAX_SECONDS")
  fi
  if [ "${FUZZ_KEEP_GOING:-0}" = 1 ]; then
    mode+=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
  fi
  local start end
  start=$(date +%s)
  if "$build/fuzz/$target" -runs="$runs" "${mode[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "fuzz/corpus/$target" >"$log" 2>&1; then
    end=$(date +%s)
    local done_runs
    done_runs=$(grep -m1 'number_of_executed_units' "$log" | awk '{print $2}')
    if [ -z "$done_runs" ]; then
      # Fork mode prints no final stats: the last status line holds the count.
      done_runs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
    fi
    local broken
    broken=$(find "$artifacts" -type f -newermt "@$start" | wc -l)
    echo "campaign: $target: ${done_runs:-?} inputs in $((end - start)) s ($(( ${done_runs:-0} / (end - start + 1) )) a second), $broken breaking inputs kept"
  else
    end=$(date +%s)
    if [ "${FUZZ_KEEP_GOING:-0}" = 1 ]; then
      # Fork mode ends non-zero when any input broke an invariant.
      echo "campaign: $target: $(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#') inputs in $((end - start)) s, $(find "$artifacts" -type f -newermt "@$start" | wc -l) breaking inputs kept in $artifacts/" >&2
    else
      echo "campaign: $target broke after $((end - start)) s; the input is in $artifacts/ (log: $log)" >&2
    fi
    return 1
  fi
}

status=0
pids=()
names=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  run_one "$target" &
  pids+=($!)
  names+=("$target")
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    status=1
  fi
done
exit "$status"

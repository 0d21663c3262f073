#!/usr/bin/env bash
# The full-disk campaign: the game played FULL_DISK_RUNS times on a data folder that is a small file system of
# its own (a tmpfs mounted for each run, 0 to 256 KiB left free), from a store where all but four of level 1's
# cats are found: the four found, the level completed, the next level started and a hint used. After each run
# every exported "find_item" and "level_finish" win is checked against the store as the run left it
# (tests/app/full_disk_test.cpp): no event for a find or win that is not stored, nothing exported twice, the
# store sound. Needs root (it mounts). Prints the campaign's summary line and its wall time.
#   FULL_DISK_RUNS      runs (default 120)
#   FULL_DISK_PARALLEL  games run side by side (default 4: the machine is shared)
#   FULL_DISK_VERBOSE=1 one line a run
#   FULL_DISK_PRESET    the build to play (default release; debug plays under the sanitizers)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" != 0 ]; then
  echo "full_disk_campaign: mounting a small file system for each run needs root" >&2
  exit 2
fi
preset="${FULL_DISK_PRESET:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 6 --target peekaboo app_tests
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export PEEKABOO_FULL_DISK_RUNS="${FULL_DISK_RUNS:-120}"
export PEEKABOO_FULL_DISK_PARALLEL="${FULL_DISK_PARALLEL:-4}"
if [ "${FULL_DISK_VERBOSE:-0}" = 1 ]; then
  export PEEKABOO_FULL_DISK_VERBOSE=1
fi
log="build/$preset/full_disk_campaign.log"
start=$(date +%s)
status=0
"build/$preset/tests/app_tests" --gtest_filter='FullDiskTest.*' >"$log" 2>&1 || status=$?
end=$(date +%s)
grep -E '^(full disk campaign|run [0-9]+ )|Failure|FAILED|exported ' "$log" | grep -v '^\[' || true
echo "full disk campaign: wall time $((end - start)) s (log: $log)"
exit "$status"

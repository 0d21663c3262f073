#!/usr/bin/env bash
# The kill campaign: the optimised game killed with SIGKILL at KILL_RUNS random moments of scripted play
# (finds up to a level's completion, the next level, a hint, settings changes), with SQLite's integrity check
# and a find-by-find comparison with the exported events after each kill (tests/app/kill_test.cpp). CI runs
# the same test with 200 kills in the debug build. Prints the campaign's summary line and its wall time.
#   KILL_RUNS      kills (default 1000)
#   KILL_PARALLEL  games run side by side (default 4: the machine is shared)
#   KILL_VERBOSE=1 one line a kill
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j 6 --target peekaboo app_tests
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export PEEKABOO_KILL_RUNS="${KILL_RUNS:-1000}"
export PEEKABOO_KILL_PARALLEL="${KILL_PARALLEL:-4}"
if [ "${KILL_VERBOSE:-0}" = 1 ]; then
  export PEEKABOO_KILL_VERBOSE=1
fi
log=build/release/kill_campaign.log
start=$(date +%s)
status=0
build/release/tests/app_tests --gtest_filter='KillTest.*' >"$log" 2>&1 || status=$?
end=$(date +%s)
grep -E '^(kill campaign|run [0-9]+:)|Failure|FAILED|lost |integrity check' "$log" | grep -v '^\[' || true
echo "kill campaign: wall time $((end - start)) s (log: $log)"
exit "$status"

#!/usr/bin/env bash
# The soak: the optimised game plays level after level across the whole catalogue for SOAK_MINUTES of game
# time (default 60) in one process, headless (the controlled clock runs as fast as the machine allows, so it
# takes less wall time). Memory is sampled all along and must stay flat, no frame may cost over 50 ms of CPU,
# and the log must hold no error (tests/app/soak_test.cpp). Prints the soak's summary and its memory over time.
#   SOAK_MINUTES   game minutes (default 60)
#   SOAK_SAMPLES   a CSV file for every memory sample (default build/release/soak_memory.csv)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${SOAK_BUILD_DIR:-build/release}"
cmake --preset release -B "$build" >/dev/null
cmake --build "$build" -j 6 --target peekaboo app_tests
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export PEEKABOO_SOAK_MINUTES="${SOAK_MINUTES:-60}"
export PEEKABOO_SOAK_SAMPLES="${SOAK_SAMPLES:-$PWD/$build/soak_memory.csv}"
log="$build/soak.log"
start=$(date +%s)
status=0
"$build/tests/app_tests" --gtest_filter='SoakTest.*' >"$log" 2>&1 || status=$?
end=$(date +%s)
grep -E "^(soak:|frame stats:)|Failure|FAILED|Expected|Which is|the worst|memory grew" "$log" || true
echo "soak: wall time $((end - start)) s (log: $log, memory samples: $PEEKABOO_SOAK_SAMPLES)"
exit "$status"

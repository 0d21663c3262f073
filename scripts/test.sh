#!/usr/bin/env bash
# Installs what is missing, checks the include layering and the formatting, builds the Debug
# (AddressSanitizer + UndefinedBehaviorSanitizer) configuration and runs the whole test suite, then the
# bounded fuzz runs, then builds every target of the Release configuration (-O2, where g++ warns about
# things it does not see at -O0; tests and benchmarks included) and runs its test suite, then builds the
# web version and plays it in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# A full run writes about 8 GB (the sanitised debug build is most of it); a full disk fails the build half-way
# with errors that do not say so.
free_kb=$(df -Pk . | awk 'NR == 2 {print $4}')
if [ -n "$free_kb" ] && [ "$free_kb" -lt $((8 * 1024 * 1024)) ]; then
  echo "test: only $((free_kb / 1024)) MB free on the disk of $(pwd); a full run needs about 8 GB" >&2
fi
# Cheap checks first: includes point down only, and every C++ file is formatted with .clang-format.
./scripts/check_layers.sh
git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.inl' | xargs -0 clang-format --dry-run --Werror
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"
if [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh
fi
# The Release tree, as ./scripts/play.sh and the benchmarks build it: every target, and the suite again on
# the optimised code. The fuzz runs are not repeated, and the kill campaign, whose 200 kills ran above,
# makes 50 here (PEEKABOO_KILL_RUNS sets both). The web build below reuses its compiled levels.
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
PEEKABOO_KILL_RUNS=${PEEKABOO_KILL_RUNS:-50} ctest --preset release -j "$jobs"
# The web version: built for the browser and played in Chromium (phone viewport, touch, reload, second tab,
# offline).
./scripts/web/test_web.sh

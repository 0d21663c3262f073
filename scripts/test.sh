#!/usr/bin/env bash
# Installs what is missing, checks the include layering, builds the Debug
# (AddressSanitizer + UndefinedBehaviorSanitizer) configuration and runs the whole test suite, then the
# bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# Cheap checks first: includes point down only.
./scripts/check_layers.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"
if [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh
fi

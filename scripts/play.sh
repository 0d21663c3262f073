#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs the game. Arguments go to the game
# (for instance --headless --frames 10, --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target peekaboo
exec ./build/release/peekaboo "$@"

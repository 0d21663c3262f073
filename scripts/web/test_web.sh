#!/usr/bin/env bash
# Builds the web version and plays it in the machine's Chromium through Playwright: a phone viewport with
# touch, the threaded and the single-thread page, a reload, a second tab and a load with the network off.
# Screenshots land in build/web/screens.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/build_web.sh
cd tests/web
# The test tools come from npm, pinned by the lock file; installed once into tests/web/node_modules.
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
exec npm test --silent

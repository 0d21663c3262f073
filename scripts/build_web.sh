#!/usr/bin/env bash
# Builds the game for the browser into build/web/site, a folder any static file server can serve:
#
#   scripts/build_web.sh
#   python3 scripts/web/serve.py build/web/site      # then open http://127.0.0.1:8000/
#
# First use installs what is missing and builds SDL2 and SQLite for the browser (scripts/web/deps.sh, cached
# in build/web-deps; PEEKABOO_WEB_DEPS points at another ready root). The compiled levels and sounds come
# from a desktop Release build (build/release), made first. Two builds go into the site: st/ (one thread,
# any server) and mt/ (threads, used where the page is served cross-origin isolated), sharing one asset
# package (peekaboo.data). Re-runs rebuild only what changed. PEEKABOO_JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
DEPS=$(realpath -m "${PEEKABOO_WEB_DEPS:-build/web-deps}")
SITE="$ROOT/build/web/site"
JOBS=${PEEKABOO_JOBS:-$(nproc)}

# Every run: installs what is missing (the desktop packages of scripts/setup.sh, which the desktop build
# below needs, and the web ones; packages such as the icon renderer may be new) and builds only the
# dependencies not yet in the cache, so a ready cache costs a second.
scripts/web/deps.sh "$DEPS"

# Debian's emscripten uses its own prebuilt, read-only library cache (every variant we link is in it).
export NODE_PATH=/usr/share/nodejs

echo "== desktop build of the compiled levels and sounds (build/release)"
if [ ! -f build/release/CMakeCache.txt ]; then
  cmake --preset release >/dev/null
fi
cmake --build build/release -j"$JOBS" --target levels game_sounds

for variant in st mt; do
  prefix="$DEPS/$variant"
  dir="build/web-$variant"
  echo "== browser build ($variant) in $dir"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    threads=OFF
    [ "$variant" = mt ] && threads=ON
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release \
      -DPEEKABOO_WEB_THREADS=$threads -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
      -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.a" >/dev/null
  fi
  PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" cmake --build "$dir" -j"$JOBS" --target peekaboo
done

echo "== site in $SITE"
mkdir -p "$SITE/st" "$SITE/mt"
cp -p web/index.html web/loader.js web/style.css "$SITE/"
for variant in st mt; do
  for f in peekaboo.js peekaboo.wasm peekaboo.worker.js; do
    if [ -f "build/web-$variant/$f" ]; then
      cp -p "build/web-$variant/$f" "$SITE/$variant/"
    fi
  done
  rm -f "$SITE/$variant/peekaboo.data"
done
# Both builds package the same files in the same order: one asset package serves both (the page fetches
# it once, and an offline copy holds it once).
if ! cmp -s build/web-st/peekaboo.data build/web-mt/peekaboo.data; then
  echo "build_web.sh: the two builds packaged different assets; rebuild both" >&2
  exit 1
fi
cp -p build/web-st/peekaboo.data "$SITE/peekaboo.data"
# The files fetched when the game needs them, in parts beside the site: each level's pictures (what it
# needs to open, then its finer tiles) and the music. The page hands the game their list (web/loader.js).
rm -f "$SITE/later.data" "$SITE/later.js"
python3 scripts/web/pack_files.py assets "$SITE" >"$ROOT/build/web/parts.json"
# The loader learns the big files' sizes (a compressed download states only its compressed length) and
# the parts.
python3 - "$SITE" "$ROOT/build/web/parts.json" <<'PY'
import json, os, sys
site, parts_file = sys.argv[1], sys.argv[2]
names = ["st/peekaboo.wasm", "mt/peekaboo.wasm", "peekaboo.data"]
sizes = {n: os.path.getsize(os.path.join(site, n)) for n in names if os.path.isfile(os.path.join(site, n))}
with open(parts_file, encoding="utf-8") as f:
    parts = json.load(f)
path = os.path.join(site, "loader.js")
text = open(path, encoding="utf-8").read()
for line in ("var SIZES = {};", "var PARTS = [];"):
    if line not in text:
        sys.exit(f"build_web.sh: web/loader.js lost its '{line}' line")
text = text.replace("var SIZES = {};", "var SIZES = " + json.dumps(sizes) + ";")
text = text.replace("var PARTS = [];", "var PARTS = " + json.dumps(parts, separators=(",", ":")) + ";")
open(path, "w", encoding="utf-8").write(text)
PY
if [ -f scripts/web/package_offline.sh ]; then
  bash scripts/web/package_offline.sh "$SITE"
fi
# Compressed copies beside the files, for servers that hand them out (scripts/web/serve.py does).
python3 scripts/web/compress_site.py "$SITE"
echo "web build ready in $SITE (serve it: python3 scripts/web/serve.py build/web/site)"

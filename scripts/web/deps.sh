#!/usr/bin/env bash
# Prepares what the browser build needs and caches it: Debian's emscripten and Chromium, and SDL2 and SQLite
# built from Debian's source packages for the browser, once without and once with threads (the page picks
# the threaded build only where the browser grants shared memory). Safe to run again: finished steps are kept.
#
#   scripts/web/deps.sh [PREFIX_ROOT]      (default: build/web-deps)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(realpath -m "${1:-build/web-deps}")
mkdir -p "$ROOT"

# Node.js and npm come with the machine (the browser tests install their tools with npm).
# librsvg2-bin: rsvg-convert renders the site's icons (scripts/web/package_offline.sh).
# brotli: the site's precompressed .br files; python3-fonttools: the packaged fonts cut to the glyphs used.
PACKAGES=(emscripten chromium dpkg-dev fonts-dejavu-core nlohmann-json3-dev libstb-dev librsvg2-bin brotli python3-fonttools)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages for the web build. Install them with:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

export NODE_PATH=/usr/share/nodejs
# Debian's emscripten ships its system libraries prebuilt in a frozen cache: never point EM_CACHE elsewhere.

# Source packages: fetched once into the cache (needs deb-src entries; added as root when absent).
SRC="$ROOT/src"
mkdir -p "$SRC"
fetch_source() { # package, glob of the unpacked folder
  local pkg=$1 glob=$2
  if compgen -G "$SRC/$glob" >/dev/null; then return; fi
  if ! apt-get source --print-uris "$pkg" >/dev/null 2>&1 || \
     [ -z "$(apt-get source --print-uris "$pkg" 2>/dev/null | grep -m1 "^'")" ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "apt has no source entries: add deb-src lines for bookworm, then run again"
      exit 1
    fi
    cat >/etc/apt/sources.list.d/peekaboo-src.sources <<'SRCS'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRCS
    apt-get update
  fi
  # apt's downloader drops to an unprivileged user, which must be able to write where it downloads.
  local tmp
  tmp=$(mktemp -d)
  chmod 777 "$tmp"
  (cd "$tmp" && TMPDIR="$tmp" apt-get source "$pkg")
  for d in "$tmp"/$glob; do
    [ -d "$d" ] && mv "$d" "$SRC/"
  done
  rm -rf "$tmp"
}
fetch_source libsdl2 'libsdl2-2*'
fetch_source sqlite3 'sqlite3-3*'
SDL_SRC=$(compgen -G "$SRC/libsdl2-2*" | head -1)
SQLITE_SRC=$(compgen -G "$SRC/sqlite3-3*" | head -1)

# The amalgamation is the same for both builds.
if [ ! -f "$SRC/sqlite3.c" ]; then
  (cd "$SQLITE_SRC" && { [ -f Makefile ] || ./configure --disable-tcl >/dev/null; } && make sqlite3.c >/dev/null)
  cp "$SQLITE_SRC/sqlite3.c" "$SQLITE_SRC/sqlite3.h" "$SRC/"
fi

JOBS=$(nproc)
# Builds one variant's prefix; the two variants build side by side (SDL's configure is most of the time).
build_variant() {
  local variant=$1
  local PREFIX="$ROOT/$variant" flags="" sqlite_threads
  sqlite_threads="-DSQLITE_THREADSAFE=0"
  if [ "$variant" = mt ]; then
    flags="-pthread"
    sqlite_threads="-DSQLITE_THREADSAFE=1"
  fi
  if [ ! -f "$PREFIX/lib/libSDL2.a" ]; then
    rm -rf "$ROOT/sdl-build-$variant"
    emcmake cmake -S "$SDL_SRC" -B "$ROOT/sdl-build-$variant" -DCMAKE_BUILD_TYPE=Release \
      -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DCMAKE_INSTALL_PREFIX="$PREFIX" \
      -DCMAKE_C_FLAGS="$flags" -DSDL_PTHREADS="$([ "$variant" = mt ] && echo ON || echo OFF)" \
      -DSDL_THREADS="$([ "$variant" = mt ] && echo ON || echo OFF)" >/dev/null
    cmake --build "$ROOT/sdl-build-$variant" -j"$JOBS" >/dev/null
    cmake --install "$ROOT/sdl-build-$variant" >/dev/null
  fi
  if [ ! -f "$PREFIX/lib/libsqlite3.a" ]; then
    mkdir -p "$PREFIX/lib" "$PREFIX/include"
    (cd "$ROOT" && emcc -O2 $flags $sqlite_threads -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
      -c "$SRC/sqlite3.c" -o "sqlite3-$variant.o" && emar rcs "$PREFIX/lib/libsqlite3.a" "sqlite3-$variant.o" && \
      rm "sqlite3-$variant.o")
    cp "$SRC/sqlite3.h" "$PREFIX/include/"
  fi
  # Header-only packages: Debian's headers, linked into the prefix (never all of /usr/include, whose C
  # library headers are not the browser's) and found through a config file and a pkg-config file of our own.
  if [ ! -f "$PREFIX/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
    mkdir -p "$PREFIX/lib/cmake/nlohmann_json" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
    ln -sfn /usr/include/nlohmann "$PREFIX/include/nlohmann"
    ln -sfn /usr/include/stb "$PREFIX/include/stb"
    cat >"$PREFIX/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<CFG
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$PREFIX/include")
endif()
set(nlohmann_json_FOUND TRUE)
CFG
    cat >"$PREFIX/lib/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake" <<'CFG'
set(PACKAGE_VERSION "3.11.2")
set(PACKAGE_VERSION_COMPATIBLE TRUE)
CFG
    printf 'prefix=%s\nName: stb\nDescription: stb headers\nVersion: 0\nCflags: -I%s/include/stb\n' "$PREFIX" "$PREFIX" \
      >"$PREFIX/lib/pkgconfig/stb.pc"
  fi
}
build_variant st >"$ROOT/build-st.log" 2>&1 &
st_pid=$!
build_variant mt >"$ROOT/build-mt.log" 2>&1 &
mt_pid=$!
status=0
wait $st_pid || { status=1; cat "$ROOT/build-st.log"; }
wait $mt_pid || { status=1; cat "$ROOT/build-mt.log"; }
[ $status -eq 0 ] || { echo "building the web dependencies failed"; exit 1; }
echo "web dependencies ready in $ROOT"

#!/usr/bin/env bash
# Makes a built site installable and playable offline: renders the icons from web/icons/icon.svg, copies
# the web app manifest, writes the small file the connectivity probe asks for, and writes the service
# worker (web/sw.js) headed by the list of every file of the site and their content hash, which names the
# worker's cache. Run it after everything else is in the site; running it again on an unchanged site
# writes the same files.
#
#   scripts/web/package_offline.sh SITE
#
# Needs rsvg-convert (Debian's librsvg2-bin, which scripts/web/deps.sh installs) and python3.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)

if [ $# -ne 1 ]; then
  echo "usage: $0 SITE" >&2
  exit 2
fi
SITE=$1
if [ ! -d "$SITE" ]; then
  echo "package_offline: '$SITE' is not a folder" >&2
  exit 1
fi
SITE=$(cd "$SITE" && pwd)
if [ ! -f "$SITE/index.html" ]; then
  echo "package_offline: warning: '$SITE' has no index.html; the worker then has no page to start offline" >&2
fi
RSVG=${RSVG_CONVERT:-rsvg-convert}
if ! command -v "$RSVG" >/dev/null 2>&1; then
  echo "package_offline: rsvg-convert is missing: install Debian's librsvg2-bin (scripts/web/deps.sh does)" >&2
  exit 1
fi

# The probe's file: what the page's own origin answers with when asked whether it is online. The worker
# never keeps it.
PROBE_FILE=connectivity.txt
printf 'ok\n' >"$SITE/$PROBE_FILE"

# Icons: the drawing, its renderings, and the maskable one (the full square filled, the cat inside the
# circle a launcher may cut out).
ICON_SVG="$REPO/web/icons/icon.svg"
mkdir -p "$SITE/icons"
cp "$ICON_SVG" "$SITE/icons/icon.svg"
"$RSVG" -w 192 -h 192 -o "$SITE/icons/icon-192.png" "$ICON_SVG"
"$RSVG" -w 512 -h 512 -o "$SITE/icons/icon-512.png" "$ICON_SVG"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed -e 's|rx="112" fill="url(#sky)"|rx="0" fill="url(#sky)"|' \
    -e 's|<g id="cat" transform="translate(0 0)">|<g id="cat" transform="translate(256 256) scale(0.66) translate(-256 -276)">|' \
    "$ICON_SVG" >"$work/maskable.svg"
if cmp -s "$ICON_SVG" "$work/maskable.svg" || grep -q 'rx="112"\|transform="translate(0 0)"' "$work/maskable.svg"; then
  echo "package_offline: web/icons/icon.svg lost the plate's rx=\"112\" or the cat group's transform the maskable icon is made from" >&2
  exit 1
fi
"$RSVG" -w 512 -h 512 -o "$SITE/icons/icon-maskable-512.png" "$work/maskable.svg"

cp "$REPO/web/manifest.webmanifest" "$SITE/manifest.webmanifest"

# The worker: every file of the site but itself and the probe's, and a hash of their names and contents
# (and of the worker's own code, so a changed worker makes a new cache too).
python3 - "$SITE" "$REPO/web/sw.js" "$PROBE_FILE" <<'PY'
import hashlib, json, os, sys

site, template_path, probe = sys.argv[1], sys.argv[2], sys.argv[3]
skip = {"sw.js", "sw.js.tmp", probe}
files = []
for root, dirs, names in os.walk(site):
    dirs.sort()
    for name in names:
        path = os.path.relpath(os.path.join(root, name), site).replace(os.sep, "/")
        if path not in skip:
            files.append(path)
files = [p for p in files if not p.endswith((".gz", ".br"))]  # the server's compressed copies
files.sort()
with open(template_path, "rb") as f:
    template = f.read()
digest = hashlib.sha256()
digest.update(template)
hashes = {}
for path in files:
    h = hashlib.sha256()
    with open(os.path.join(site, path), "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    digest.update(path.encode("utf-8") + b"\0" + h.digest())
    hashes[path] = h.hexdigest()[:16]
version = digest.hexdigest()[:20]
# The shell: what the worker installs itself, small. Everything else (the builds, the asset packages, the
# levels' tiles) is kept when the page fetches it, so a first visit downloads each file once.
shell = [p for p in files if not p.startswith(("st/", "mt/", "assets/", "levels/")) and not p.endswith(".data")]
head = "self.PEEKABOO_PRECACHE = " + json.dumps(
    {"version": version, "files": files, "shell": shell, "hashes": hashes, "uncached": [probe]},
    separators=(",", ":")) + ";\n"
tmp = os.path.join(site, "sw.js.tmp")
with open(tmp, "wb") as f:
    f.write(head.encode("utf-8"))
    f.write(template)
os.replace(tmp, os.path.join(site, "sw.js"))
total = sum(os.path.getsize(os.path.join(site, p)) for p in files)
print(f"package_offline: {len(files)} files ({total} bytes) precached, cache version {version}")
PY

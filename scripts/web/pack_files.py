#!/usr/bin/env python3
"""Packs the files a browser fetches only when the game needs them into parts beside the site, and prints
the list of them the page hands the game (engine/resources/resources.js reads it):

    python3 scripts/web/pack_files.py ASSETS SITE > parts.json

Per level of ASSETS/Levels/index.json, in that order: a first part with what the level needs to open (its
items atlas, its background's manifest and the coarse levels of tiles, none wider or taller than
COARSE_SIDE pixels), then one part per finer level of tiles, coarsest first
(SITE/levels/<Level>/coarse.data, 1.data, 0.data). Then the music loop (SITE/sounds/main_music.data).

A part is a little-endian 32-bit length, that many bytes of JSON {"files": [[path, size], ...]} (paths
under the assets root), then the files' bytes in that order. Parts whose content did not change are not
rewritten, so the site's content hashes (and the players' offline copies) keep them.
"""
import json
import os
import struct
import sys

COARSE_SIDE = 2048  # pixels: the tiles a phone's screen shows at the level's start zoom
MUSIC = "Sounds/main_music.ogg"


def files_of(assets, path):
    full = os.path.join(assets, path)
    if os.path.isfile(full):
        return [path]
    out = []
    for root, dirs, names in os.walk(full):
        dirs.sort()
        for name in sorted(names):
            out.append(os.path.relpath(os.path.join(root, name), assets).replace(os.sep, "/"))
    return out


def write_part(assets, site, name, paths):
    files = [f for p in paths for f in files_of(assets, p)]
    if not files:
        sys.exit(f"pack_files: the part {name} holds no files ({', '.join(paths)})")
    blobs = []
    for f in files:
        with open(os.path.join(assets, f), "rb") as handle:
            blobs.append(handle.read())
    header = json.dumps({"files": [[f, len(b)] for f, b in zip(files, blobs)]}, separators=(",", ":")).encode()
    data = struct.pack("<I", len(header)) + header + b"".join(blobs)
    target = os.path.join(site, name)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    old = None
    if os.path.isfile(target) and os.path.getsize(target) == len(data):
        with open(target, "rb") as handle:
            old = handle.read()
    if old != data:
        with open(target + ".tmp", "wb") as handle:
            handle.write(data)
        os.replace(target + ".tmp", target)
    return {"paths": paths, "url": name, "size": len(data)}


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: pack_files.py ASSETS SITE")
    assets, site = sys.argv[1], sys.argv[2]
    with open(os.path.join(assets, "Levels", "index.json"), encoding="utf-8") as f:
        index = json.load(f)
    parts = []
    for folder in index["levels"]:
        name = folder.rsplit("/", 1)[-1]
        with open(os.path.join(assets, folder, "level.json"), encoding="utf-8") as f:
            level = json.load(f)
        background = level["background"]
        with open(os.path.join(assets, background, "pyramid.json"), encoding="utf-8") as f:
            pyramid = json.load(f)
        levels = pyramid["levels"]
        coarse = [k for k, l in enumerate(levels) if max(l["width"], l["height"]) <= COARSE_SIDE]
        if len(levels) - 1 not in coarse:
            coarse.append(len(levels) - 1)  # the coarsest always: the picture shows with it
        opening = [level["atlas"], background + "/pyramid.json"] + [f"{background}/{k}" for k in coarse]
        parts.append(write_part(assets, site, f"levels/{name}/coarse.data", opening))
        for k in sorted((k for k in range(len(levels)) if k not in coarse), reverse=True):
            parts.append(write_part(assets, site, f"levels/{name}/{k}.data", [f"{background}/{k}"]))
    if os.path.isfile(os.path.join(assets, MUSIC)):
        parts.append(write_part(assets, site, "sounds/main_music.data", [MUSIC]))
    # Parts of levels no longer built go, so the offline copy does not keep them.
    written = {os.path.normpath(os.path.join(site, p["url"])) for p in parts}
    for top in ("levels", "sounds"):
        for root, _, names in os.walk(os.path.join(site, top)):
            for name in names:
                path = os.path.normpath(os.path.join(root, name))
                if name.endswith(".data") and path not in written:
                    os.remove(path)
    json.dump(parts, sys.stdout, separators=(",", ":"))


if __name__ == "__main__":
    main()

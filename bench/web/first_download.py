#!/usr/bin/env python3
"""The first download of the web build before the consent dialog, gzip as served, for a catalogue of N
levels: the page, its script and style, the build's code (peekaboo.js, the wasm, the threaded build's
worker), the first package cut to N levels' files (each level adds its description, preview and report
to it) and the first level's coarse part. Run after scripts/build_web.sh:

    python3 bench/web/first_download.py [N ...]        # default: 1 4 12
"""
import gzip
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE = os.path.join(ROOT, "build", "web", "site")


def gz(data):
    return len(gzip.compress(data, compresslevel=9, mtime=0))


def gz_file(path):
    with open(os.path.join(SITE, path), "rb") as f:
        return gz(f.read())


def main():
    counts = [int(a) for a in sys.argv[1:]] or [1, 4, 12]
    with open(os.path.join(SITE, "st", "peekaboo.js"), encoding="utf-8") as f:
        script = f.read()
    files = json.loads(re.search(r'"files":(\[\{"filename".*?\}\])', script).group(1))
    with open(os.path.join(SITE, "peekaboo.data"), "rb") as f:
        package = f.read()
    shell = sum(gz_file(p) for p in ["index.html", "loader.js", "style.css"])
    coarse = os.path.getsize(os.path.join(SITE, "levels", "Level1", "coarse.data"))
    coarse_gz = gz_file("levels/Level1/coarse.data")
    code = {v: sum(gz_file(f"{v}/{n}") for n in ["peekaboo.js", "peekaboo.wasm", "peekaboo.worker.js"]
                   if os.path.isfile(os.path.join(SITE, v, n))) for v in ["st", "mt"]}
    print(f"shell {shell / 1e6:.3f} MB, code st {code['st'] / 1e6:.2f} MB / mt {code['mt'] / 1e6:.2f} MB, "
          f"level 1 coarse part {coarse / 1e6:.2f} MB raw, {coarse_gz / 1e6:.2f} MB gzip (all gzip -9)")
    for n in counts:
        def kept(name):
            m = re.match(r"/assets/Levels/Level(\d+)/", name)
            return m is None or int(m.group(1)) <= n
        data = b"".join(package[int(f["start"]):int(f["end"])] for f in files if kept(f["filename"]))
        first = gz(data)
        for v in ["mt", "st"]:
            total = shell + code[v] + first + coarse_gz
            print(f"{n:2d} levels, {v}: first package {first / 1e6:.2f} MB, before the consent {total / 1e6:.2f} MB"
                  f" ({total / 1048576:.2f} MiB)")


if __name__ == "__main__":
    main()

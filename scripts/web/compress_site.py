#!/usr/bin/env python3
"""Writes compressed copies of a built site's files beside them, for servers that hand them out as they are
(scripts/web/serve.py does; so do nginx's gzip_static and brotli_static):

    python3 scripts/web/compress_site.py SITE

NAME.gz (gzip -9) for every text or binary file that shrinks, and NAME.br (brotli -q 11) when Debian's
brotli command is installed. A copy newer than its file is kept; copies whose file is gone are removed.
Pictures that are compressed already (.png) are left alone.
"""
import gzip
import os
import shutil
import subprocess
import sys

SUFFIXES = {".js", ".wasm", ".data", ".html", ".css", ".json", ".webmanifest", ".svg", ".txt", ".ttf"}
PACKED = (".gz", ".br")


def fresh(copy, source):
    return os.path.isfile(copy) and os.path.getmtime(copy) >= os.path.getmtime(source)


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit("usage: compress_site.py SITE")
    site = sys.argv[1]
    brotli = shutil.which("brotli")
    if brotli is None:
        print("compress_site: no brotli command (Debian's brotli package); writing .gz copies only")
    totals = {"raw": 0, ".gz": 0, ".br": 0}
    for root, _, names in os.walk(site):
        for name in names:
            path = os.path.join(root, name)
            if name.endswith(PACKED):
                if not os.path.isfile(path[:-3]):
                    os.remove(path)
                continue
            if os.path.splitext(name)[1] not in SUFFIXES or os.path.getsize(path) < 512:
                continue
            size = os.path.getsize(path)
            totals["raw"] += size
            gz = path + ".gz"
            if not fresh(gz, path):
                with open(path, "rb") as f, open(gz + ".tmp", "wb") as out:
                    out.write(gzip.compress(f.read(), compresslevel=9, mtime=0))
                os.replace(gz + ".tmp", gz)
            br = path + ".br"
            if brotli and not fresh(br, path):
                subprocess.run([brotli, "-q", "11", "-f", "-o", br + ".tmp", path], check=True)
                os.replace(br + ".tmp", br)
            for suffix in PACKED:
                copy = path + suffix
                if os.path.isfile(copy):
                    # A copy no smaller than its file is worthless: serve the file itself.
                    if os.path.getsize(copy) >= size:
                        os.remove(copy)
                        totals[suffix] += size
                    else:
                        totals[suffix] += os.path.getsize(copy)
                elif suffix == ".br" and not brotli:
                    totals[suffix] += size
    mb = lambda n: f"{n / 1048576:.2f} MB"
    print(f"compress_site: {mb(totals['raw'])} of compressible files, {mb(totals['.gz'])} as gzip"
          + (f", {mb(totals['.br'])} as brotli" if brotli else ""))


if __name__ == "__main__":
    main()

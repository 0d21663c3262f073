#!/usr/bin/env python3
"""Serves the browser build's site folder on this machine.

    python3 scripts/web/serve.py build/web/site [--port 8000] [--bind 127.0.0.1] [--no-isolation]

The page is served cross-origin isolated (Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy), so
the browser grants shared memory and the page loads the threaded build; --no-isolation serves it the way a
plain static server does, and the page loads the single-thread build.

Files are handed out compressed where the site holds a compressed copy beside them (scripts/build_web.sh
writes NAME.br and NAME.gz): NAME.br to a browser that accepts br, else NAME.gz to one that accepts gzip,
with Content-Encoding, the original's Content-Type and Vary: Accept-Encoding. Any static server can do the
same (nginx: gzip_static and brotli_static; Apache: a rewrite to the .br/.gz file with its encoding).
"""
import argparse
import functools
import http.server
import os
import re
import sys


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    isolated = True
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
        ".json": "application/json",
        ".svg": "image/svg+xml",
    }

    # Precompressed copies, best first: (suffix, Content-Encoding).
    ENCODINGS = ((".br", "br"), (".gz", "gzip"))

    def accepted(self):
        header = self.headers.get("Accept-Encoding", "")
        accepted = set()
        for part in header.split(","):
            name, _, params = part.strip().partition(";")
            q = re.search(r"q=([0-9.]+)", params)
            if name and not (q and float(q.group(1)) == 0):
                accepted.add(name.strip().lower())
        return accepted

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) or not os.path.isfile(path):
            return super().send_head()
        accepted = self.accepted()
        for suffix, encoding in self.ENCODINGS:
            packed = path + suffix
            if encoding in accepted and os.path.isfile(packed):
                try:
                    f = open(packed, "rb")
                except OSError:
                    break
                stat = os.fstat(f.fileno())
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Content-Length", str(stat.st_size))
                self.send_header("Last-Modified", self.date_time_string(int(stat.st_mtime)))
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return f
        return super().send_head()

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        # Always revalidate: a rebuilt site must not be mixed with cached old pieces.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("PEEKABOO_SERVE_QUIET") != "1":
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description="Serve the browser build's site folder.")
    parser.add_argument("site", help="the site folder (build/web/site)")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--no-isolation", action="store_true",
                        help="no COOP/COEP headers: the page uses the single-thread build")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"serve.py: {args.site} has no index.html; build it with scripts/build_web.sh")
    SiteHandler.isolated = not args.no_isolation
    handler = functools.partial(SiteHandler, directory=args.site)
    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    mode = "single-thread (no isolation)" if args.no_isolation else "threaded (cross-origin isolated)"
    print(f"Serving {args.site} at http://{args.bind}:{server.server_address[1]}/ - {mode}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

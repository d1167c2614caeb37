#!/usr/bin/env python3
"""Serves a built site (build/web/site) on loopback the way a static host should: a file's
brotli or gzip copy when the browser takes it, the right types, and caching by name: the game's
files carry their content in their names and are kept a year; the page, the service worker
and the manifest are checked on every visit.

Usage: serve.py SITE_DIR [PORT]
"""
import http.server
import os
import re
import sys

TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
         '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png'}
HASHED = re.compile(r'\.[0-9a-f]{16}\.[a-z]+$')


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if not os.path.isfile(path):
            self.send_error(404)
            return None
        accepted = self.headers.get('Accept-Encoding', '')
        packing = next((p for p, name in (('.br', 'br'), ('.gz', 'gzip'))
                        if name in accepted and os.path.isfile(path + p)), None)
        f = open(path + packing if packing else path, 'rb')
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(path)[1], 'application/octet-stream'))
        self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
        if packing:
            self.send_header('Content-Encoding', 'br' if packing == '.br' else 'gzip')
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Cache-Control', 'public, max-age=31536000, immutable' if HASHED.search(path) else 'no-cache')
        self.end_headers()
        return f


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit('usage: serve.py SITE_DIR [PORT]')
    site = os.path.abspath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8080
    handler = lambda *a, **k: Handler(*a, directory=site, **k)  # noqa: E731
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        print(f'Serving {site} on http://127.0.0.1:{port}/ (Ctrl-C stops)', flush=True)
        server.serve_forever()


if __name__ == '__main__':
    main()

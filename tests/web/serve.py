"""Serves the browser build on 127.0.0.1 with the headers a static host must send (docs/web.md).

    python3 tests/web/serve.py build/web [PORT]

Prints the page's address. Used by scripts/web to play, and by the browser tests and benchmark
(which import `serve` and run it on a free port of their own).
"""
import functools
import gzip
import http.server
import os
import sys
import threading

MIME = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
}
COMPRESSED = {".wasm", ".js", ".data", ".html"}


class Handler(http.server.SimpleHTTPRequestHandler):
    # Compressed once per file and kept: (mtime, bytes).
    cache = {}
    cache_lock = threading.Lock()

    def log_message(self, fmt, *args):
        if os.environ.get("CH_SERVE_LOG"):
            super().log_message(fmt, *args)

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path.split("?", 1)[0])
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1]
        if not os.path.isfile(path) or ext not in MIME:
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        encoding = None
        if ext in COMPRESSED and "gzip" in self.headers.get("Accept-Encoding", ""):
            mtime = os.path.getmtime(path)
            with self.cache_lock:
                hit = self.cache.get(path)
                if not hit or hit[0] != mtime:
                    hit = (mtime, gzip.compress(body, 6))
                    self.cache[path] = hit
            body, encoding = hit[1], "gzip"
        self.send_response(200)
        self.send_header("Content-Type", MIME[ext])
        if encoding:
            self.send_header("Content-Encoding", encoding)
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(root, port=0):
    """Starts a server in a thread; returns (server, address)."""
    handler = functools.partial(Handler, directory=root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


def main():
    root = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else int(os.environ.get("CH_WEB_PORT", "8080"))
    try:
        server, address = serve(root, port)
    except OSError:  # the port is taken: any free one
        server, address = serve(root, 0)
    print("Cargo Haul is served at %s (Ctrl+C stops)" % address, flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Serves the browser build's folder: "web-serve.py FOLDER [--bind ADDR] [--port N] [--league-port N]".

The game's threads need cross-origin isolation (SharedArrayBuffer), so every
answer carries the two headers that grant it; the rest is Python's own
static file server. With --league-port, league-servers.txt names the league
server's browser listener on that port of the host the page was opened
from. Prints the address once it listens.
"""
import argparse
import functools
import http.server
import re
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        if self.server.league_port and self.path.split("?")[0] == "/league-servers.txt":
            return self.league_servers()
        return super().do_GET()

    def league_servers(self):
        host = self.headers.get("Host", "")
        match = re.fullmatch(r"(\[[0-9A-Fa-f:.]+\]|[0-9A-Za-z.-]+)(:[0-9]+)?", host)
        name = match.group(1) if match else "127.0.0.1"
        body = f"{name}:{self.server.league_port}\n".encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        if self.server.quiet:
            return
        super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--bind", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8080, help="port (0 picks a free one)")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    parser.add_argument("--league-port", type=int, default=0,
                        help="the league server's browser listener, on this port of the page's host")
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.folder)
    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    server.quiet = args.quiet
    server.league_port = args.league_port
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"Lumivale Poker: http://{shown}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Serves the web build's folder on 127.0.0.1 only, until interrupted (Ctrl+C).

  tools/serve_web.py [--port N] [--announce] [DIR]
                                   (default port 8000, DIR build/web; --port 0 picks a free one)

Prints the page's address, http://127.0.0.1:PORT/, on a line of its own once the server listens;
with --announce it first says on standard error that it is serving and how to stop it.
Only the files inside DIR are served, with the types a browser needs (application/wasm), and
marked not to be cached, so a rebuilt game shows on the next load.
"""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".html": "text/html; charset=utf-8",
                             ".webmanifest": "application/manifest+json"})

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def list_directory(self, path):
        self.send_error(404, "Not found")  # no listings: only the built files

    def log_message(self, format, *args):
        pass  # quiet: the address line is all a player needs to see


def main():
    parser = argparse.ArgumentParser(description="Serve the web build on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--announce", action="store_true",
                        help="say on standard error that it serves, once it listens")
    parser.add_argument("directory", nargs="?", default="build/web")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error("--port takes a number from 0 to 65535")
    if not os.path.isfile(os.path.join(args.directory, "index.html")):
        sys.exit("serve_web: no index.html in %s: build the web version first" % args.directory)
    handler = functools.partial(Handler, directory=os.path.abspath(args.directory))
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as error:
        sys.exit("serve_web: cannot listen on 127.0.0.1:%d: %s" % (args.port, error.strerror))
    if args.announce:
        print("Serving the web version on this machine only; Ctrl+C stops it. Open:",
              file=sys.stderr, flush=True)
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()

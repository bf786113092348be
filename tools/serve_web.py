#!/usr/bin/env python3
"""Serves the web build's folder on 127.0.0.1 only, or with --lan on every address of this machine
(so that a phone or another computer on the same network can open it), until interrupted (Ctrl+C).

  tools/serve_web.py [--port N] [--lan] [--announce] [DIR]
                                   (default port 8000, DIR build/web; --port 0 picks a free one)

Prints the page's address, http://127.0.0.1:PORT/, on a line of its own once the server listens,
and with --lan then the address of each of this machine's network interfaces (IPv4, up, not the
loopback), a line each; with --announce it first says on standard error that it is serving,
where, and how to stop it.
Only the files inside DIR are served, with the types a browser needs (application/wasm), and
marked not to be cached, so a rebuilt game shows on the next load.
"""
import argparse
import fcntl
import functools
import http.server
import os
import socket
import struct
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


def lan_addresses():
    """The IPv4 addresses of this machine's interfaces that are up, the loopback's left out, in
    the order of the interfaces; none where the system does not tell them this way."""
    siocgifflags, siocgifaddr, iff_up, iff_loopback = 0x8913, 0x8915, 0x1, 0x8
    addresses = []
    try:
        interfaces = socket.if_nameindex()
    except OSError:
        return addresses
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        for _, name in interfaces:
            request = struct.pack("256s", name.encode()[:15])
            try:
                flags = struct.unpack_from("H", fcntl.ioctl(probe.fileno(), siocgifflags, request), 16)[0]
                if not flags & iff_up or flags & iff_loopback:
                    continue
                address = socket.inet_ntoa(fcntl.ioctl(probe.fileno(), siocgifaddr, request)[20:24])
            except OSError:
                continue  # no IPv4 address on it
            if address not in addresses and not address.startswith("127."):
                addresses.append(address)
    return addresses


def main():
    parser = argparse.ArgumentParser(description="Serve the web build on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--lan", action="store_true",
                        help="serve on every address of this machine, for the local network")
    parser.add_argument("--announce", action="store_true",
                        help="say on standard error that it serves, once it listens")
    parser.add_argument("directory", nargs="?", default="build/web")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error("--port takes a number from 0 to 65535")
    if not os.path.isfile(os.path.join(args.directory, "index.html")):
        sys.exit("serve_web: no index.html in %s: build the web version first" % args.directory)
    handler = functools.partial(Handler, directory=os.path.abspath(args.directory))
    host = "0.0.0.0" if args.lan else "127.0.0.1"
    try:
        server = http.server.ThreadingHTTPServer((host, args.port), handler)
    except OSError as error:
        sys.exit("serve_web: cannot listen on %s:%d: %s" % (host, args.port, error.strerror))
    port = server.server_address[1]
    others = lan_addresses() if args.lan else []
    if args.announce and not args.lan:
        print("Serving the web version on this machine only; Ctrl+C stops it. Open:",
              file=sys.stderr, flush=True)
    elif args.announce:
        print("Serving the web version on every address of this machine, to the local network too; "
              "Ctrl+C stops it. Open here, or from a phone or computer on the same network:",
              file=sys.stderr, flush=True)
        if not others:
            print("(no network address of this machine was found besides 127.0.0.1)",
                  file=sys.stderr, flush=True)
    for address in ["127.0.0.1"] + others:
        print("http://%s:%d/" % (address, port), flush=True)
    if args.announce and others:
        print("Over plain HTTP another device plays the page but cannot install it as an app; "
              "the README says how to serve it over HTTPS.", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()

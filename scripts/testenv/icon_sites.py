#!/usr/bin/python3
"""An HTTPS server standing for many web sites at once, for the sender-icon
fetcher's tests. Clients route every host name to it; it answers by the Host
header and the path.

Usage: icon_sites.py SITES.json. SITES.json maps "host/path" to a response:
  {"status": 200, "headers": {"Location": "..."}, "body_hex": "...", "repeat": [byte, count]}
(missing keys: status 200, no headers, empty body). Unknown paths get 404.
Its certificate, signed by a CA made for this run, names every host of SITES.json.
Prints one JSON line with port, ca_file and log_file when listening; every
request is appended to the log as "host/path"; ends when standard input closes.
"""
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder, hosts):
    ca_key, ca_crt = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.crt")
    key, csr, crt = (os.path.join(folder, n) for n in ("site.key", "site.csr", "site.crt"))
    ext = os.path.join(folder, "site.ext")
    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run(["openssl", "req", "-x509", *curve, "-days", "2", "-subj", "/CN=Quillery Icon Test CA",
         "-keyout", ca_key, "-out", ca_crt])
    run(["openssl", "req", *curve, "-subj", "/CN=" + hosts[0], "-keyout", key, "-out", csr])
    with open(ext, "w") as f:
        f.write("subjectAltName=" + ",".join("DNS:" + h for h in hosts) + "\n")
    run(["openssl", "x509", "-req", "-in", csr, "-CA", ca_crt, "-CAkey", ca_key, "-CAcreateserial",
         "-days", "2", "-extfile", ext, "-out", crt])
    return ca_crt, crt, key


def handler_for(sites, log_file, lock):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            host = self.headers.get("Host", "").split(":")[0]
            key = host + self.path
            with lock, open(log_file, "a") as log:
                log.write(key + "\n")
            site = sites.get(key)
            if site is None:
                site = {"status": 404}
            body = bytes.fromhex(site.get("body_hex", ""))
            if "repeat" in site:
                body = bytes([site["repeat"][0]]) * site["repeat"][1]
            self.send_response(site.get("status", 200))
            for name, value in site.get("headers", {}).items():
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body)
            except OSError:
                pass

    return Handler


def main():
    sites = json.load(open(sys.argv[1]))
    hosts = sorted({key.split("/")[0] for key in sites}) or ["icons.invalid"]
    folder = tempfile.mkdtemp(prefix="quillery-icon-sites-")
    try:
        ca, crt, key = make_certificates(folder, hosts)
        log_file = os.path.join(folder, "requests.log")
        open(log_file, "w").close()
        server = ThreadingHTTPServer(("127.0.0.1", 0), handler_for(sites, log_file, threading.Lock()))
        server.daemon_threads = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(crt, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        print(json.dumps({"port": server.server_address[1], "ca_file": ca, "log_file": log_file}), flush=True)
        sys.stdin.read()
        server.shutdown()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

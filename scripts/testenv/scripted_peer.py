#!/usr/bin/python3
"""A TLS server that plays one scripted conversation, for faults a real server
will not produce on demand (a connection dropped mid-response, keep-alive
lines, unsolicited updates, replies of exact sizes).

Usage: scripted_peer.py SCRIPT.json [PORT]. The script is a list of steps:
  ["send", text]     text to send ("{tag}" becomes the tag of the last line read)
  ["send_bytes", n, c]  n bytes of the character c
  ["expect", prefix] read one line; it must contain prefix after the tag
  ["pause", seconds] wait before the next step
  ["close"]          drop the connection
Prints one JSON line with address, port and CA file when listening; serves one
connection; ends when the script ends or its standard input closes.
"""
import json
import os
import shutil
import socket
import ssl
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mail_peers import make_certificates, pick_address  # noqa: E402


def serve(conn, steps):
    tag = "*"
    reader = conn.makefile("rb")
    for step in steps:
        kind = step[0]
        if kind == "send":
            conn.sendall(step[1].replace("{tag}", tag).encode("utf-8"))
        elif kind == "send_bytes":
            conn.sendall(step[2].encode("ascii") * step[1])
        elif kind == "expect":
            line = reader.readline().decode("utf-8", "replace")
            if not line:
                return
            tag = line.split(" ", 1)[0]
            if step[1] not in line:
                conn.sendall(("%s BAD unexpected %r\r\n" % (tag, line)).encode())
                return
        elif kind == "pause":
            time.sleep(step[1])
        elif kind == "close":
            return
    # Keep the connection until the client closes it.
    while reader.readline():
        pass


def main():
    steps = json.load(open(sys.argv[1]))
    folder = tempfile.mkdtemp(prefix="quillery-scripted-")
    try:
        address = pick_address()
        ca, cert, key = make_certificates(folder, address)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind((address, int(sys.argv[2]) if len(sys.argv) > 2 else 0))
        listener.listen(1)
        print(json.dumps({"address": address, "port": listener.getsockname()[1], "ca_file": ca}), flush=True)

        def accept():
            raw, _ = listener.accept()
            try:
                with context.wrap_socket(raw, server_side=True) as conn:
                    serve(conn, steps)
            except (OSError, ssl.SSLError):
                pass

        threading.Thread(target=accept, daemon=True).start()
        sys.stdin.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

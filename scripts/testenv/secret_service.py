#!/usr/bin/python3
"""A private Secret Service for the credential tests: a session D-Bus daemon
and gnome-keyring-daemon with an unlocked login keyring, in a temporary home.
Prints one JSON line with the bus address when ready; stops both and removes
the folder when its standard input closes."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def main():
    folder = tempfile.mkdtemp(prefix="quillery-keyring-")
    processes = []
    try:
        env = dict(os.environ, HOME=folder, XDG_DATA_HOME=os.path.join(folder, "data"),
                   XDG_RUNTIME_DIR=os.path.join(folder, "run"), XDG_CONFIG_HOME=os.path.join(folder, "config"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env, text=True)
        processes.append(bus)
        address = bus.stdout.readline().strip()
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=env)
        processes.append(keyring)
        keyring.stdin.write(b"test-keyring-password")
        keyring.stdin.close()
        # Ready once the daemon owns the Secret Service name on the bus.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            probe = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    "string:org.freedesktop.secrets"], env=env, capture_output=True, text=True)
            if "boolean true" in probe.stdout:
                break
            time.sleep(0.05)
        else:
            raise RuntimeError("gnome-keyring-daemon did not start")
        print(json.dumps({"bus_address": address}), flush=True)
        sys.stdin.read()
    finally:
        for process in reversed(processes):
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Mail peers for the protocol tests, started and stopped by the test fixtures.

Starts Dovecot (implicit TLS IMAP) and, with --smtp, an aiosmtpd submission
server (implicit TLS and STARTTLS) that delivers into Dovecot, on a 127.x.y.z
address of its own, with a CA generated for the run. Prints one JSON line when
ready and runs until its standard input closes, then stops everything and
removes its folder.

Dovecot logs the commands of a user's sessions under rawlog/<user> in the
folder while that folder exists. A few recipients make the SMTP server
misbehave: quit-drop@ closes the connection at QUIT without an answer,
quit-silent@ never answers QUIT, slow-reply@ answers the message data a byte
every 20 ms for 20 s before its 250.

Run with Debian's /usr/bin/python3 (it has aiosmtpd).
"""
import argparse
import asyncio
import json
import os
import pwd
import random
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

USERS = {"alice": "alice-secret", "bob": "bob-secret"}


def free_port(address):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind((address, 0))
        return s.getsockname()[1]


def pick_address():
    # Seeded by the system: processes started a moment apart with pids one
    # apart gave the same seed from their pid and clock, and so one address.
    rng = random.SystemRandom()
    for _ in range(50):
        address = "127.%d.%d.%d" % (rng.randint(1, 254), rng.randint(0, 254), rng.randint(2, 254))
        try:
            free_port(address)
            # The SMTP server's submission ports are fixed: an address where
            # another test's server holds them is taken.
            for port in (465, 587):
                with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
                    s.bind((address, port))
            return address
        except OSError:
            continue
    raise RuntimeError("no free loopback address")


def run(args, **kw):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)


def make_certificates(folder, address):
    """A CA and a server certificate valid for the address only."""
    ca_key, ca_crt = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.crt")
    key, csr, crt = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.crt"))
    run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=Quillery Test CA",
         "-keyout", ca_key, "-out", ca_crt,
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"])
    run(["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=" + address, "-keyout", key, "-out", csr])
    ext = os.path.join(folder, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n" % address)
    run(["openssl", "x509", "-req", "-in", csr, "-CA", ca_crt, "-CAkey", ca_key, "-CAcreateserial", "-days", "2",
         "-extfile", ext, "-out", crt])
    return ca_crt, crt, key


DOVECOT_CONF = """
base_dir = {dir}/run
state_dir = {dir}/state
log_path = {dir}/dovecot.log
protocols = imap
listen = {address}, 127.0.0.1
ssl = required
ssl_cert = <{cert}
ssl_key = <{key}
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = yes
auth_mechanisms = plain login
auth_failure_delay = 0
first_valid_uid = 0
default_internal_user = {internal}
default_login_user = {login}
mail_location = maildir:{dir}/mail/%u
mailbox_idle_check_interval = 1 secs
# Test mail is thrown away with the run: no fsync keeps bulk APPENDs fast.
mail_fsync = never
lda_mailbox_autocreate = yes
imap_idle_notify_interval = 2 mins
rawlog_dir = {dir}/rawlog/%u
passdb {{
  driver = passwd-file
  args = scheme=PLAIN username_format=%u {dir}/users
}}
userdb {{
  driver = passwd-file
  args = username_format=%u {dir}/users
}}
service imap-login {{
  inet_listener imap {{
    port = 0
  }}
  inet_listener imaps {{
    port = {port}
    ssl = yes
  }}
}}
service stats {{
  unix_listener stats-writer {{
    mode = 0666
  }}
}}
protocol imap {{
  mail_max_userip_connections = 50
}}
namespace inbox {{
  inbox = yes
  separator = /
  mailbox Sent {{
    special_use = \\Sent
    auto = create
  }}
  mailbox Drafts {{
    special_use = \\Drafts
    auto = create
  }}
  mailbox Trash {{
    special_use = \\Trash
    auto = create
  }}
  mailbox Junk {{
    special_use = \\Junk
    auto = create
  }}
  mailbox Archive {{
    special_use = \\Archive
    auto = create
  }}
}}
"""


def free_port_on_both(address):
    """A port free on the peer's own address and on 127.0.0.1, where Dovecot listens too."""
    for _ in range(50):
        port = free_port(address)
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
                s.bind(("127.0.0.1", port))
            return port
        except OSError:
            continue
    raise RuntimeError("no port free on both addresses")


def start_dovecot(folder, address, cert, key):
    # A port found free can be taken by another test before Dovecot binds it: try again on that alone.
    for attempt in range(5):
        try:
            return start_dovecot_once(folder, address, cert, key, free_port_on_both(address))
        except RuntimeError as e:
            if "Address already in use" not in str(e) or attempt == 4:
                raise
            shutil.rmtree(os.path.join(folder, "mail"), ignore_errors=True)


def start_dovecot_once(folder, address, cert, key, port):
    me = pwd.getpwuid(os.getuid())
    # Mail users cannot be root: under root the mail belongs to Dovecot's own account.
    owner = pwd.getpwnam("dovecot") if os.getuid() == 0 else me
    os.mkdir(os.path.join(folder, "mail"))
    os.chown(os.path.join(folder, "mail"), owner.pw_uid, owner.pw_gid)
    with open(os.path.join(folder, "users"), "w") as f:
        for name, password in USERS.items():
            f.write("%s:{PLAIN}%s:%d:%d::%s/mail/%s::\n" % (name, password, owner.pw_uid, owner.pw_gid,
                                                              folder, name))
    conf = os.path.join(folder, "dovecot.conf")
    # Dovecot's login processes refuse to run as root: under root they take
    # the accounts its package creates.
    internal, login = (("dovecot", "dovenull") if os.getuid() == 0 else (me.pw_name, me.pw_name))
    with open(conf, "w") as f:
        f.write(DOVECOT_CONF.format(dir=folder, address=address, cert=cert, key=key, port=port,
                                    internal=internal, login=login))
    process = subprocess.Popen(["/usr/sbin/dovecot", "-F", "-c", conf], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "dovecot.err"), "w"))
    wait_listening(address, port, process, os.path.join(folder, "dovecot.err"))
    return process, port, conf


def wait_listening(address, port, process, log):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if process is not None and process.poll() is not None:
            raise RuntimeError("server ended: " + open(log).read())
        try:
            with socket.create_connection((address, port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("server did not start listening")


def deliver(conf, user, sender, data):
    subprocess.run(["/usr/lib/dovecot/dovecot-lda", "-c", conf, "-d", user, "-f", sender or "nobody@localhost"],
                   input=data, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def start_smtp(folder, address, cert, key, conf, ready):
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

    def authenticator(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            user = auth_data.login.decode("utf-8", "replace")
            password = auth_data.password.decode("utf-8", "replace")
            if USERS.get(user) == password:
                return AuthResult(success=True)
        return AuthResult(success=False, handled=False)

    def addressed(envelope, local):
        return any(rcpt.partition("@")[0] == local for rcpt in envelope.rcpt_tos)

    async def trickle(server, seconds):
        line = b"250-still working\r\n"
        end = time.monotonic() + seconds
        while not server.transport.is_closing() and time.monotonic() < end:
            for byte in line:
                server.transport.write(bytes([byte]))
                await asyncio.sleep(0.02)

    class Handler:
        async def handle_QUIT(self, server, session, envelope):
            fault = getattr(session, "quit_fault", None)
            if fault == "drop":
                server.transport.abort()
            if fault is not None:
                await asyncio.Event().wait()  # ends when the connection does
            return "221 Bye"

        async def handle_RCPT(self, server, session, envelope, address_, rcpt_options):
            local, _, domain = address_.partition("@")
            if local.startswith("reject"):
                return "550 5.1.1 Mailbox unavailable"
            envelope.rcpt_tos.append(address_)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            if addressed(envelope, "slow-reply"):
                await trickle(server, 20)
            for fault in ("drop", "silent"):
                if addressed(envelope, "quit-" + fault):
                    session.quit_fault = fault
            data = envelope.original_content or envelope.content
            if isinstance(data, str):
                data = data.encode("utf-8")
            for rcpt in envelope.rcpt_tos:
                local = rcpt.partition("@")[0]
                if local in USERS:
                    await asyncio.get_running_loop().run_in_executor(
                        None, deliver, conf, local, envelope.mail_from, data)
            return "250 Message accepted for delivery"

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    # The client submits only on 465 and 587; the address is this run's own, so
    # the ports are free on it (binding them needs root or CAP_NET_BIND_SERVICE).
    ports = {"smtps": 465, "submission": 587}

    def factory(implicit):
        def make():
            return SMTP(Handler(), hostname="quillery-test", authenticator=authenticator,
                        # On the implicit-TLS port the whole connection is TLS already.
                        auth_require_tls=not implicit, require_starttls=not implicit,
                        tls_context=None if implicit else context, decode_data=False)
        return make

    loop = asyncio.new_event_loop()

    async def serve():
        await loop.create_server(factory(True), address, ports["smtps"], ssl=context)
        await loop.create_server(factory(False), address, ports["submission"])
        ready.set()

    def thread_main():
        asyncio.set_event_loop(loop)
        loop.run_until_complete(serve())
        loop.run_forever()

    threading.Thread(target=thread_main, daemon=True).start()
    return ports


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--smtp", action="store_true")
    options = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="quillery-peers-")
    os.chmod(folder, 0o755)  # Dovecot's unprivileged processes read the users file
    dovecot = None
    try:
        address = pick_address()
        ca, cert, key = make_certificates(folder, address)
        dovecot, imap_port, conf = start_dovecot(folder, address, cert, key)
        info = {"address": address, "imap_port": imap_port, "ca_file": ca, "folder": folder,
                "users": USERS}
        if options.smtp:
            ready = threading.Event()
            info.update({k + "_port": v for k, v in start_smtp(folder, address, cert, key, conf, ready).items()})
            if not ready.wait(20):
                raise RuntimeError("SMTP server did not start")
        print(json.dumps(info), flush=True)
        sys.stdin.read()
    finally:
        if dovecot is not None:
            dovecot.send_signal(signal.SIGTERM)
            try:
                dovecot.wait(10)
            except subprocess.TimeoutExpired:
                dovecot.kill()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A small SMTP sink on loopback for tests and the demo (aiosmtpd from Debian).

Each received mail goes into the mail folder as <n>.eml, its envelope (MAIL FROM and every
RCPT TO, Bcc included) beside it as <n>.envelope. The SMTP commands the clients sent (the verb
only, never an argument, so no credentials) are appended to commands.log there.

Modes: "starttls" (plain port, STARTTLS offered and required before anything else), "smtps"
(TLS from the first byte), "plain" (no TLS at all; AUTH offered in the clear like a badly set
up server, for the client's refusal).

Certificate: --cert/--key name one (e.g. ovrak-server's), or --cert-dir makes a self-signed one
for 127.0.0.1 there with openssl unless it is there already.

Login: --users-file names a file of "user<TAB>password" lines; with it every mail needs a login.
Passwords never go on the command line.

The chosen port goes into --port-file (written whole, then renamed); then "ready <port>" is
printed on stdout, so a caller can wait for the line instead of polling.
"""

import argparse
import asyncio
import functools
import logging
import os
import signal
import socket
import ssl
import subprocess
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def make_certificate(folder):
    cert = os.path.join(folder, "sink.crt")
    key = os.path.join(folder, "sink.key")
    if not (os.path.exists(cert) and os.path.exists(key)):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-days", "30", "-keyout", key, "-out", cert, "-subj", "/CN=localhost",
             "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def read_users(path):
    users = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if "\t" in line:
                user, password = line.split("\t", 1)
                users[user] = password
    return users


def write_atomic(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


class Authenticator:
    def __init__(self, users):
        self.users = users

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and self.users.get(auth_data.login.decode("utf-8", "replace"))
              == auth_data.password.decode("utf-8", "replace"))
        return AuthResult(success=ok, handled=False)


class Folder:
    """Writes each mail as the next numbered .eml file."""

    def __init__(self, folder):
        self.folder = folder
        names = [n for n in os.listdir(folder) if n.endswith(".eml")]
        numbers = [int(n[:-4]) for n in names if n[:-4].isdigit()]
        self.next = max(numbers, default=0) + 1

    async def handle_DATA(self, server, session, envelope):
        n = self.next
        self.next += 1
        base = os.path.join(self.folder, "%d" % n)
        lines = ["MAIL FROM:<%s>" % envelope.mail_from]
        lines += ["RCPT TO:<%s>" % r for r in envelope.rcpt_tos]
        write_atomic(base + ".envelope", ("\n".join(lines) + "\n").encode("utf-8"))
        write_atomic(base + ".eml", envelope.original_content)
        return "250 Message accepted for delivery"


def logging_smtp(log_path):
    """SMTP whose command methods note their verb in the log first."""

    def note(verb):
        with open(log_path, "a", encoding="ascii") as f:
            f.write(verb + "\n")

    attrs = {}
    for verb in ("EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "NOOP", "RSET", "QUIT"):
        original = getattr(SMTP, "smtp_" + verb)

        def wrap(original, verb):
            @functools.wraps(original)
            async def method(self, arg):
                note(verb)
                return await original(self, arg)
            return method

        attrs["smtp_" + verb] = wrap(original, verb)
    return type("LoggingSMTP", (SMTP,), attrs)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--mail-dir", required=True)
    p.add_argument("--port-file", required=True)
    p.add_argument("--mode", choices=("starttls", "smtps", "plain"), default="starttls")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--cert-dir")
    p.add_argument("--users-file")
    a = p.parse_args()
    # aiosmtpd's own notes (deprecations, peers) are no concern of the sink's users.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    # smtps is encrypted below aiosmtpd, which therefore warns about AUTH without TLS.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")

    os.makedirs(a.mail_dir, exist_ok=True)
    context = None
    if a.mode != "plain":
        if a.cert and a.key:
            cert, key = a.cert, a.key
        elif a.cert_dir:
            cert, key = make_certificate(a.cert_dir)
        else:
            p.error("TLS needs --cert and --key or --cert-dir")
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)

    users = read_users(a.users_file) if a.users_file else None
    handler = Folder(a.mail_dir)
    smtp_class = logging_smtp(os.path.join(a.mail_dir, "commands.log"))

    def factory():
        options = dict(hostname="sink.test", ident="tessil smtp sink")
        if users is not None:
            options.update(authenticator=Authenticator(users), auth_required=True)
        if a.mode == "starttls":
            options.update(tls_context=context, require_starttls=True)
        else:
            # The TLS of smtps is below the protocol, where aiosmtpd does not see it; plain
            # deliberately offers AUTH in the clear.
            options.update(auth_require_tls=False)
        return smtp_class(handler, **options)

    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", a.port))
    port = sock.getsockname()[1]

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, sock=sock, ssl=context if a.mode == "smtps" else None))
    write_atomic(a.port_file, ("%d\n" % port).encode("ascii"))
    print("ready %d" % port, flush=True)

    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, loop.stop)
    try:
        loop.run_forever()
    finally:
        server.close()
        loop.run_until_complete(server.wait_closed())
        loop.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

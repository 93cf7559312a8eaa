"""SMTP sink for the mail tests: accepts AUTH LOGIN/PLAIN for one user and keeps
every message as files in a spool folder that the C++ side reads back.

Prints "PORT <n>" on stdout once it listens (it binds port 0 itself, so two
sinks started at the same time never race for a port).
"""

import argparse
import asyncio
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Sink:
    def __init__(self, spool, user, password):
        self.spool = spool
        self.user = user.encode()
        self.password = password.encode()
        self.count = 0

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == self.user
              and auth_data.password == self.password)
        # handled=False lets aiosmtpd answer 535 itself.
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    def refused(self):
        # Reread at every RCPT so a test can change it while the server runs.
        try:
            with open(os.path.join(self.spool, "refused.txt"), encoding="utf-8") as f:
                return {line.strip().lower() for line in f if line.strip()}
        except FileNotFoundError:
            return set()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused():
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        # Stored before the 250 goes out: once a client sees it, the files are there.
        self.count += 1
        base = os.path.join(self.spool, "%06d" % self.count)
        auth = session.auth_data
        login = auth.login.decode("utf-8", "replace") if isinstance(auth, LoginPassword) else ""
        # "<>" is the null sender; the C++ side sees it as an empty address.
        sender = "" if envelope.mail_from == "<>" else envelope.mail_from
        meta = {"from": sender, "recipients": envelope.rcpt_tos, "login": login}
        write_atomically(base + ".eml", envelope.content)
        write_atomically(base + ".json", json.dumps(meta).encode("utf-8"))
        delay = self.reply_delay()
        if delay > 0:
            await asyncio.sleep(delay / 1000.0)
        return "250 OK stored as %06d" % self.count

    def reply_delay(self):
        try:
            with open(os.path.join(self.spool, "delay.txt"), encoding="utf-8") as f:
                return int(f.read().strip() or 0)
        except (FileNotFoundError, ValueError):
            return 0


def write_atomically(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


async def serve(args):
    sink = Sink(args.spool, args.user, args.password)
    context = None
    if args.tls != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def factory():
        return SMTP(
            sink,
            hostname="sink.orvane.test",
            ident="Orvane test sink",
            enable_SMTPUTF8=True,
            tls_context=context if args.tls == "starttls" else None,
            # With STARTTLS, AUTH is offered only after it, as real submission
            # servers do; the plain and implicit-TLS variants offer it at once.
            auth_require_tls=(args.tls == "starttls"),
            auth_required=True,
            authenticator=sink.authenticate,
        )

    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        factory, host="127.0.0.1", port=0,
        ssl=context if args.tls == "implicit" else None)
    port = server.sockets[0].getsockname()[1]
    print("PORT %d" % port, flush=True)
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--spool", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password-file", required=True)
    parser.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    # The password comes through a file so it never shows in the process list.
    with open(args.password_file, encoding="utf-8") as f:
        args.password = f.read()
    # aiosmtpd warns about AUTH without TLS; that is the point of the plain variant.
    warnings.simplefilter("ignore")
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

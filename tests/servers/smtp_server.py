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

    def listed(self, name):
        # Reread at every command so a test can change it while the server runs. A line is an
        # address, or a reply code and an address ("450 busy@example.org"), or "rcpt" and an
        # address.
        codes = {}
        try:
            with open(os.path.join(self.spool, name), encoding="utf-8") as f:
                for line in f:
                    words = line.split()
                    if len(words) == 1:
                        codes[words[0].lower()] = None
                    elif len(words) == 2 and words[0].isdigit():
                        codes[words[1].lower()] = int(words[0])
                    elif len(words) == 2 and words[0] == "rcpt":
                        codes[words[1].lower()] = "rcpt"
        except FileNotFoundError:
            pass
        return codes

    @staticmethod
    def sender_rejected(session, address, code):
        login = session.auth_data.login.decode("utf-8", "replace") \
            if isinstance(session.auth_data, LoginPassword) else ""
        return "%d 5.7.1 <%s>: Sender address rejected: not owned by user %s" % (code, address, login)

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        senders = self.listed("refused_senders.txt")
        code = senders.get(address.lower(), "")
        if code != "" and code != "rcpt":
            return self.sender_rejected(session, address, code or 553)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        # As Postfix with smtpd_delay_reject: the sender is refused at each RCPT.
        if self.listed("refused_senders.txt").get(envelope.mail_from.lower()) == "rcpt":
            return self.sender_rejected(session, envelope.mail_from, 553)
        refused = self.listed("refused.txt")
        if address.lower() in refused:
            code = refused[address.lower()] or 550
            if code < 500:
                return "%d 4.2.1 <%s>: Mailbox busy, try again later" % (code, address)
            return "%d 5.1.1 <%s>: Recipient address rejected" % (code, address)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        # Refused at the end of the data for a listed recipient, as a size or content check does.
        after_data = self.listed("refused_data.txt")
        for rcpt in envelope.rcpt_tos:
            code = after_data.get(rcpt.lower())
            if isinstance(code, int):
                if code == 552:
                    return "552 5.3.4 Error: message file too big"
                if code >= 500:
                    return "%d 5.7.1 Message content rejected" % code
                return "%d 4.3.0 Error: queue file write error" % code
        # Stored before the 250 goes out: once a client sees it, the files are there.
        self.count += 1
        base = os.path.join(self.spool, "%06d" % self.count)
        auth = session.auth_data
        login = auth.login.decode("utf-8", "replace") if isinstance(auth, LoginPassword) else ""
        # "<>" is the null sender; the C++ side sees it as an empty address.
        sender = "" if envelope.mail_from == "<>" else envelope.mail_from
        peer = session.peer if isinstance(session.peer, (tuple, list)) else (session.peer,)
        meta = {"from": sender, "recipients": envelope.rcpt_tos, "login": login,
                "helo": session.host_name or "",
                "connection": ":".join(str(p) for p in peer[:2])}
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
            # Announced in EHLO as SIZE, and held to.
            data_size_limit=args.size_limit,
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
    parser.add_argument("--size-limit", type=int, default=33554432)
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

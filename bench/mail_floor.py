"""The protocol floor of a mail pass: the same wire work as the program with nothing
else. One POP3 session: TOP n 0, RETR n and DELE n for every message, newest first;
then one SMTP connection per reply (EHLO, AUTH, one message, QUIT); then POP3 QUIT,
which makes the deletions final. Replies wait in a list until the mailbox is read,
as the program's outbox does.

The reply goes to the address on the CmdMsg's "email" line and carries the CmdMsg's
text as its body, so it is about as large as the program's reply.

With --starttls both sessions are upgraded with STLS and STARTTLS before the login, the
servers' certificates checked against --ca-file and their host name, over one TLS context
made once for the run.

Prints "fetched N sent M pop_s S smtp_s S" on stdout (the seconds of each half). With
--drain it only deletes every message (used to clean up after a failed run).
"""

import argparse
import poplib
import smtplib
import ssl
import sys
import time


def read_secret(path):
    # Passwords come through files so they never show in the process list.
    with open(path, encoding="utf-8") as f:
        return f.read()


def reply_for(lines):
    """The recipient and the reply bytes for one fetched message, or None."""
    body_at = lines.index(b"") + 1 if b"" in lines else len(lines)
    body = lines[body_at:]
    to = None
    subject = b""
    for line in lines[:body_at]:
        if line.lower().startswith(b"subject:"):
            subject = line[8:].strip()
    for line in body:
        if line.lower().startswith(b"email "):
            to = line[6:].strip().decode("utf-8", "replace")
            break
    if not to:
        return None
    head = [
        b"From: Sally <sally@example.com>",
        b"To: " + to.encode("utf-8"),
        b"Subject: Re: " + subject,
        b"MIME-Version: 1.0",
        b"Content-Type: text/plain; charset=utf-8",
    ]
    return to, b"\r\n".join(head + [b""] + body) + b"\r\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--pop-port", type=int, required=True)
    parser.add_argument("--pop-user", required=True)
    parser.add_argument("--pop-password-file", required=True)
    parser.add_argument("--smtp-port", type=int)
    parser.add_argument("--smtp-user")
    parser.add_argument("--smtp-password-file")
    parser.add_argument("--sender", default="sally@example.com")
    parser.add_argument("--drain", action="store_true")
    parser.add_argument("--starttls", action="store_true")
    parser.add_argument("--ca-file")
    args = parser.parse_args()

    began = time.monotonic()
    # Verifies the chain and the host name, as the program does.
    tls = ssl.create_default_context(cafile=args.ca_file) if args.starttls else None
    pop = poplib.POP3(args.host, args.pop_port, timeout=120)
    if tls:
        pop.stls(context=tls)
    pop.user(args.pop_user)
    pop.pass_(read_secret(args.pop_password_file))
    count, _ = pop.stat()

    outbox = []
    for n in range(count, 0, -1):
        if not args.drain:
            pop.top(n, 0)
            _, lines, _ = pop.retr(n)
            reply = reply_for(lines)
            if reply:
                outbox.append(reply)
        pop.dele(n)

    read = time.monotonic()
    sent = 0
    if outbox:
        password = read_secret(args.smtp_password_file)
        for to, message in outbox:
            # A fixed EHLO name: smtplib would otherwise look the host's name up each time.
            smtp = smtplib.SMTP(args.host, args.smtp_port, local_hostname="localhost", timeout=120)
            if tls:
                smtp.starttls(context=tls)
            smtp.login(args.smtp_user, password)
            smtp.sendmail(args.sender, [to], message)
            smtp.quit()
            sent += 1

    pop.quit()
    ended = time.monotonic()
    print("fetched %d sent %d pop_s %.3f smtp_s %.3f" % (count, sent, read - began, ended - read), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

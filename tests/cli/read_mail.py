#!/usr/bin/env python3
"""Reads an mbox file or a Maildir with Python's own mail parser (the
default policy, which records every defect it meets) and prints what it read
as JSON: one object per message, in the mailbox's order (a Maildir's by the
X-Korvel-File field)."""

import email
import json
import mailbox
import sys
from email import policy


def parse(f):
    return email.message_from_binary_file(f, policy=policy.default)


def address(message, field):
    header = message[field]
    if header is None:
        return None
    found = header.addresses
    defects = [type(d).__name__ for d in header.defects]
    return {"name": found[0].display_name, "address": found[0].addr_spec, "defects": defects}


def addresses(message, field):
    header = message[field]
    if header is None:
        return None
    return [{"name": a.display_name, "address": a.addr_spec} for a in header.addresses]


def describe(message):
    defects = [type(d).__name__ for d in message.defects]
    for name, value in message.items():
        defects += [f"{name}: {type(d).__name__}" for d in getattr(value, "defects", ())]
    body = message.get_body(preferencelist=("plain",))
    return {
        "from": address(message, "From"),
        "to": address(message, "To"),
        "recipients": addresses(message, "To"),
        "subject": str(message["Subject"]),
        "date": message["Date"].datetime.isoformat(),
        "message_id": str(message["Message-ID"]),
        "file": str(message["X-Korvel-File"]),
        "charset": body.get_content_charset(),
        "body": body.get_content(),
        "defects": defects,
    }


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "mbox":
        messages = [describe(m) for m in mailbox.mbox(path, factory=parse, create=False)]
    else:
        messages = [describe(m) for m in mailbox.Maildir(path, factory=parse, create=False)]
        messages.sort(key=lambda m: m["file"])
    json.dump(messages, sys.stdout)


main()

#!/usr/bin/env python3
"""Writes the manual page: the template's prose around the options and commands that the
binary's own --help prints, so the two cannot drift apart.

usage: make_manpage.py BINARY TEMPLATE OUT
"""
import re
import subprocess
import sys

# CLI11 indents descriptions to this column; a long name pushes its description a line down.
DESCRIPTION_COLUMN = 30


def help_text(binary, *words):
    return subprocess.run([binary, *words, "--help"], check=True, capture_output=True,
                          text=True).stdout


def sections(text):
    """{heading: [(name, description)]} of the entries under "Options:", "Subcommands:", ..."""
    found, heading, entry = {}, None, None
    for line in text.splitlines():
        if re.match(r"^[A-Z][a-z]+:$", line):
            heading = line[:-1]
            found[heading] = []
            entry = None
        elif heading and re.match(r"^  \S", line):
            # The name may hold single spaces ("--level INT in [0 - 99]"); two end it.
            name, _, description = line[2:].partition("  ")
            entry = [name.strip(), description.strip()]
            found[heading].append(entry)
        elif heading and entry and line.startswith(" " * DESCRIPTION_COLUMN):
            entry[1] = (entry[1] + " " + line.strip()).strip()
        elif not line.strip():
            entry = None
    return {h: [tuple(e) for e in entries] for h, entries in found.items()}


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def entry(name, description):
    """One option or argument: the switches in bold, what follows them as written."""
    words = name.split(" ", 1)
    flags = ", ".join("\\fB" + roff(f) + "\\fR" for f in words[0].split(","))
    rest = " " + roff(words[1]) if len(words) > 1 else ""
    return ".TP\n" + flags + rest + "\n" + roff(description) + "\n"


def entries(items):
    return "".join(entry(n, d) for n, d in items)


def usage(text, command):
    line = next(l for l in text.splitlines() if l.startswith("Usage: "))
    return re.sub(r"^Usage: \S+", "sneakhouse", line)


def main(binary, template, out):
    top_text = help_text(binary)
    top = sections(top_text)
    version = subprocess.run([binary, "--version"], check=True, capture_output=True,
                             text=True).stdout.split()[-1]
    commands = []
    for name, description in top.get("Subcommands", []):
        text = help_text(binary, name)
        own = sections(text)
        part = f".SS {name}\n{roff(description)}.\n.PP\n.B {roff(usage(text, name))}\n"
        part += entries(own.get("Positionals", []))
        # Every command takes --help; the top-level list says so once.
        part += entries(o for o in own.get("Options", []) if o[0] != "-h,--help")
        commands.append(part)
    page = open(template, encoding="utf-8").read()
    page = page.replace("@VERSION@", version)
    page = page.replace("@OPTIONS@\n", entries(top.get("Options", [])))
    page = page.replace("@COMMANDS@\n", "".join(commands))
    with open(out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip())
    main(*sys.argv[1:])

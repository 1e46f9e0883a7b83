#!/usr/bin/env python3
"""The manual page lists the commands and options that --help lists, no more, no fewer.

usage: manpage_test.py BINARY MANPAGE.gz
"""
import gzip
import re
import subprocess
import sys


def help_lists(binary, *words):
    """(options, commands) that `BINARY WORDS --help` lists."""
    text = subprocess.run([binary, *words, "--help"], check=True, capture_output=True,
                          text=True).stdout
    options, commands, heading = set(), [], None
    for line in text.splitlines():
        if line.endswith(":") and not line.startswith(" "):
            heading = line
        elif m := re.match(r"^  (\S+)", line):
            if heading == "Subcommands:":
                commands.append(m.group(1))
            elif heading in ("Options:", "Positionals:"):
                options.update(m.group(1).split(","))
    return options, commands


def man_sections(page):
    """{"OPTIONS": [lines], "COMMANDS": [lines], ...} of the page's .SH sections."""
    sections, name = {}, None
    for line in page.splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip('"')
            sections[name] = []
        elif name:
            sections[name].append(line)
    return sections


def man_entries(lines):
    """The switches or argument names each .TP entry opens with."""
    found = set()
    for i, line in enumerate(lines[:-1]):
        if line == ".TP":
            head = lines[i + 1].replace("\\-", "-")
            found.update(re.findall(r"\\fB([^\\]+)\\fR", head))
            if not head.startswith("\\fB"):
                found.add(head.split()[0])
    return found


def main(binary, manpage):
    page = gzip.open(manpage, "rt", encoding="utf-8").read()
    sections = man_sections(page)
    problems = []

    top_options, commands = help_lists(binary)
    man_top = man_entries(sections.get("OPTIONS", []))
    if man_top != top_options:
        problems.append(f"options: --help {sorted(top_options)}, manual {sorted(man_top)}")

    # The COMMANDS section: one .SS a command, in --help's order.
    per_command, current = {}, None
    for line in sections.get("COMMANDS", []):
        if line.startswith(".SS "):
            current = line[4:].strip('"')
            per_command[current] = []
        elif current:
            per_command[current].append(line)
    if list(per_command) != commands:
        problems.append(f"commands: --help {commands}, manual {list(per_command)}")

    for command in commands:
        options, _ = help_lists(binary, command)
        options -= {"-h", "--help"}  # every command takes it; the manual says so once
        documented = man_entries(per_command.get(command, []))
        if documented != options:
            problems.append(f"{command}: --help {sorted(options)}, manual {sorted(documented)}")

    for p in problems:
        print(f"manpage: differs from --help in {p}")
    if not problems:
        print(f"manpage: {len(commands)} commands and their options match --help")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    sys.exit(main(*sys.argv[1:]))

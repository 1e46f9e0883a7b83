#!/usr/bin/env python3
"""Fails when an include in src/ points the wrong way.

src/platform knows nothing of src/game or src/client; src/game nothing of
src/client, src/client nothing of src/game. Only platform/app (and the client,
which owns an engine) includes the engine; game code reaches systems through
the world's services. Inside src/platform includes point down the layers:
math, log -> time, store -> reflect -> object -> scene -> subsystems -> app.
Project headers are included with quotes and spelled from the include root
("platform/...", never <platform/...> or "../..."). The rules hold for every
header a file reaches, not only the ones it names: a route through another
header is reported with its chain.

Usage: check_includes.py SRC_DIR   (prints every bad include as FILE:LINE: reason)
       check_includes.py --diagram [DOC]   (prints the layer picture; with DOC, fails
                                             unless DOC holds it between its markers)
"""
import pathlib
import re
import sys

# Rank of each folder of src/platform; a file may include its own rank or lower.
LAYERS = {
    "math": 0, "log": 0,
    "time": 1, "store": 1,
    "reflect": 2,
    "object": 3,
    "scene": 4,
    "physics": 5, "nav": 5, "anim": 5, "audio": 5, "ui": 5, "camera": 5,
    "timeline": 5, "input": 5, "render": 5, "widgets": 5, "ads": 5,
    "application": 5,
    "app": 6,
}
TOP = 6  # files directly in src/platform (the type list) sit with app
ENGINE = "platform/app/Engine.hpp"
ROOTS = ("platform", "game", "client")
SUFFIXES = (".hpp", ".cpp", ".h")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def area(rel):
    """'platform', 'game', 'client' or None for a path below src/."""
    first = pathlib.PurePosixPath(rel).parts[0]
    return first if first in ROOTS else None


def rank(rel):
    parts = pathlib.PurePosixPath(rel).parts
    if len(parts) == 2:
        return TOP
    return LAYERS.get(parts[1])


def rule(rel, inc):
    """Why `rel` may not reach project header `inc`, or None when it may."""
    mine, theirs = area(rel), area(inc)
    if mine == "platform":
        if theirs in ("game", "client"):
            return f"the platform includes {inc}"
        if inc == ENGINE and not rel.startswith("platform/app/"):
            return (f"only platform/app includes {ENGINE}; "
                    "reach systems through the world's services")
        if theirs == "platform":
            r_mine, r_theirs = rank(rel), rank(inc)
            if r_theirs is None:
                return f"{inc} is in no layer"
            if r_mine is not None and r_theirs > r_mine:
                return f"{inc} is a layer above {pathlib.PurePosixPath(rel).parts[1]}/"
    elif mine == "game":
        if theirs == "client":
            return f"the game includes {inc}"
        if inc == ENGINE:
            return f"the game includes {ENGINE}; reach systems through Service<T>()"
    elif mine == "client":
        if theirs == "game":
            return f"the client includes {inc}"
    return None


def read_includes(path):
    """(line number, bracket, name) of every include of a file."""
    out = []
    for no, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            out.append((no, m.group(1), m.group(2)))
    return out


def check(src):
    faults = []
    files = {}
    for root in ROOTS:
        base = src / root
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix in SUFFIXES:
                files[path.relative_to(src).as_posix()] = read_includes(path)

    for rel in files:
        if area(rel) == "platform" and rank(rel) is None:
            faults.append(f"{rel}: folder is in no layer (add it to {__file__})")

    # Direct includes: spelling first, then the layer rules.
    edges = {}
    for rel, includes in files.items():
        edges[rel] = []
        for no, bracket, inc in includes:
            where = f"{rel}:{no}"
            project = pathlib.PurePosixPath(inc).parts[0] in ROOTS
            if ".." in pathlib.PurePosixPath(inc).parts:
                faults.append(f"{where}: {inc} climbs out of its folder; "
                              "spell it from the include root")
                continue
            if not project:
                continue
            if bracket == "<":
                faults.append(f"{where}: <{inc}> is a project header; include it with quotes")
            why = rule(rel, inc)
            if why:
                faults.append(f"{where}: {why}")
            if inc in files:
                edges[rel].append((no, inc, why is None))

    # Routes: a header reached only through headers each allowed on its own.
    for rel in files:
        seen = {rel: None}
        queue = [(inc, [(no, inc)]) for no, inc, ok in edges[rel] if ok]
        for inc, _ in queue:
            seen.setdefault(inc, None)
        reported = set()
        while queue:
            head, chain = queue.pop(0)
            for _, nxt, ok in edges.get(head, []):
                if nxt in seen or not ok:  # a wrong hop is reported where it is written
                    continue
                seen[nxt] = None
                route = chain + [(None, nxt)]
                why = rule(rel, nxt)
                if why and nxt not in reported:
                    reported.add(nxt)
                    path = " -> ".join(step for _, step in route)
                    faults.append(f"{rel}:{chain[0][0]}: {why} (through {path})")
                    continue
                queue.append((nxt, route))
    return faults


DIAGRAM_BEGIN = "<!-- layers: generated by tests/layers/check_includes.py --diagram -->"
DIAGRAM_END = "<!-- end of layers -->"


def diagram():
    """The layers top to bottom; each may include its own line and the lines below."""
    rows = ["app/ tests/ bench/ fuzz/    the command and its checks",
            "src/game/                   never Engine.hpp, never src/client",
            "src/client/                 never src/game (beside the game, not under it)"]
    for r in sorted(set(LAYERS.values()), reverse=True):
        folders = " ".join(sorted(f + "/" for f, v in LAYERS.items() if v == r))
        rows.append(f"src/platform/ {folders}")
    lines = []
    for i, row in enumerate(rows):
        lines.append(row)
        if i + 1 < len(rows) and i != 1:
            lines.append("  |")
    return "```text\n" + "\n".join(lines) + "\n```"


def check_doc(doc):
    text = pathlib.Path(doc).read_text(encoding="utf-8")
    if DIAGRAM_BEGIN not in text or DIAGRAM_END not in text:
        print(f"{doc}: no layer picture between {DIAGRAM_BEGIN} and {DIAGRAM_END}")
        return 1
    held = text.split(DIAGRAM_BEGIN, 1)[1].split(DIAGRAM_END, 1)[0].strip()
    if held != diagram():
        print(f"{doc}: the layer picture is out of date; put in the output of "
              f"check_includes.py --diagram:\n{diagram()}")
        return 1
    print(f"{doc}: the layer picture matches the layers")
    return 0


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--diagram":
        if len(sys.argv) == 3:
            return check_doc(sys.argv[2])
        print(diagram())
        return 0
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src = pathlib.Path(sys.argv[1])
    if not (src / "platform").is_dir():
        print(f"{src}: no platform/ folder here", file=sys.stderr)
        return 2
    faults = check(src)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) point the wrong way", file=sys.stderr)
        return 1
    print("include graph: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Fails when an include in src/ points the wrong way.

src/platform knows nothing of src/game or src/client, and src/game nothing of
src/client; only platform/app includes the engine; and inside src/platform includes point down the layers:
math, log -> time, store -> reflect -> object -> scene -> subsystems -> app.

Usage: check_includes.py SRC_DIR   (prints every bad include as FILE:LINE: reason)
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
    "app": 6,
}
TOP = 6  # files directly in src/platform (the type list) sit with app
ENGINE = "platform/app/Engine.hpp"
# App headers a subsystem may name: the application facade is a service like the
# others, and the scenario runner is where subsystems register their own commands.
APP_HEADERS_FOR_SUBSYSTEMS = {"platform/app/Application.hpp", "platform/app/Scenario.hpp"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(rel):
    """rel is a path below src/, e.g. platform/physics/Collider.cpp."""
    parts = pathlib.PurePosixPath(rel).parts
    if parts[0] != "platform":
        return None
    if len(parts) == 2:
        return TOP
    return LAYERS.get(parts[1])


def check(src):
    faults = []
    platform = src / "platform"
    for path in sorted(platform.rglob("*")):
        if path.suffix not in (".hpp", ".cpp", ".h"):
            continue
        rel = path.relative_to(src).as_posix()
        mine = layer_of(rel)
        if mine is None:
            faults.append(f"{rel}: folder is in no layer (add it to {__file__})")
            continue
        in_app = rel.startswith("platform/app/")
        for no, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            inc = m.group(1)
            where = f"{rel}:{no}"
            if inc.startswith(("game/", "client/")):
                faults.append(f"{where}: the platform includes {inc}")
            elif inc == ENGINE and not in_app:
                faults.append(f"{where}: only platform/app includes {ENGINE}; "
                              "reach systems through the world's services")
            elif inc.startswith("platform/"):
                theirs = layer_of(inc)
                if theirs is None:
                    faults.append(f"{where}: {inc} is in no layer")
                elif theirs > mine and inc not in APP_HEADERS_FOR_SUBSYSTEMS:
                    faults.append(f"{where}: {inc} is a layer above "
                                  f"{pathlib.PurePosixPath(rel).parts[1]}/")
    game = src / "game"
    for path in sorted(game.rglob("*")) if game.is_dir() else []:
        if path.suffix not in (".hpp", ".cpp", ".h"):
            continue
        rel = path.relative_to(src).as_posix()
        for no, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if m and m.group(1).startswith("client/"):
                faults.append(f"{rel}:{no}: the game includes {m.group(1)}")
    return faults


def main():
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

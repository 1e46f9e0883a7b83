#!/usr/bin/env python3
"""Compiles planted files with the very command the build uses for a library's
own sources (from compile_commands.json): a header of the library's own layer
and of the layers below must compile, a header of a layer it may not see must
not be found at all.

Usage: compile_fence.py BUILD_DIR
"""
import json
import pathlib
import shlex
import subprocess
import sys
import tempfile

# (library, a header it sees, a header it must not see)
FENCES = [
    ("sneak_platform", "platform/math/Vec3.hpp", "game/core/Keys.hpp"),
    ("sneak_platform", "platform/math/Vec3.hpp", "client/Settings.hpp"),
    ("sneak_game", "game/core/Keys.hpp", "client/Settings.hpp"),
]


def command_of(entries, library):
    """The compile arguments of one of `library`'s sources, without source and output."""
    for e in entries:
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        if not any(f"CMakeFiles/{library}.dir/" in a for a in args):
            continue
        out, skip = [], False
        for i, a in enumerate(args):
            if skip:
                skip = False
                continue
            if a in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
                continue
            if a in ("-c", "-MD", "-MMD") or a == e["file"]:
                continue
            if a.startswith("--include="):
                continue
            out.append(a)
        if pathlib.Path(out[0]).name == "ccache":
            out = out[1:]
        # A precompiled header of the library would name headers of its own; leave it out.
        cleaned, skip = [], False
        for a in out:
            if skip:
                skip = False
                continue
            if a in ("-include", "-Xclang"):
                skip = True
                continue
            cleaned.append(a)
        return cleaned, e["directory"]
    return None, None


def compiles(args, directory, header, tmp):
    src = pathlib.Path(tmp) / "planted.cpp"
    src.write_text(f'#include "{header}"\n', encoding="utf-8")
    r = subprocess.run(args + ["-fsyntax-only", str(src)], cwd=directory,
                       capture_output=True, text=True)
    return r.returncode == 0, r.stderr


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    db = pathlib.Path(sys.argv[1]) / "compile_commands.json"
    entries = json.loads(db.read_text(encoding="utf-8"))
    failed = 0
    with tempfile.TemporaryDirectory(prefix="sneak-fence-") as tmp:
        for library, seen, unseen in FENCES:
            args, directory = command_of(entries, library)
            if not args:
                print(f"{library}: no compile command in {db}")
                failed += 1
                continue
            ok, err = compiles(args, directory, seen, tmp)
            if not ok:
                print(f"{library}: its own header {seen} does not compile:\n{err}")
                failed += 1
                continue
            ok, err = compiles(args, directory, unseen, tmp)
            if ok:
                print(f"{library}: a file of it compiles with {unseen} included")
                failed += 1
            elif unseen not in err or "No such file" not in err:
                print(f"{library}: {unseen} failed for another reason:\n{err}")
                failed += 1
            else:
                print(f"{library}: {unseen} is out of sight, as it should be")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

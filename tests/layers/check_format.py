#!/usr/bin/env python3
"""Fails when a C++ file of the project differs from what clang-format makes of it
(.clang-format at the top). Exits 77 (skipped) when clang-format is not installed.

Usage: check_format.py SOURCE_DIR
"""
import pathlib
import shutil
import subprocess
import sys

FOLDERS = ("src", "app", "tests", "bench", "fuzz")
SUFFIXES = (".cpp", ".hpp", ".h")
SKIP = 77


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    tool = shutil.which("clang-format")
    if not tool:
        print("clang-format is not installed: format check skipped")
        return SKIP
    root = pathlib.Path(sys.argv[1])
    files = sorted(str(p) for d in FOLDERS if (root / d).is_dir()
                   for p in (root / d).rglob("*") if p.suffix in SUFFIXES)
    bad = []
    for i in range(0, len(files), 64):
        chunk = files[i:i + 64]
        r = subprocess.run([tool, "--dry-run", "-Werror", "--style=file"] + chunk,
                           cwd=root, capture_output=True, text=True)
        if r.returncode != 0:
            found = sorted({line.split(":", 1)[0] for line in r.stderr.splitlines()
                            if ": error:" in line})
            if not found:
                print(f"clang-format failed:\n{r.stderr}")
                return 1
            bad += found
    for f in bad:
        print(f"{f}: not formatted (clang-format -i {f})")
    print(f"{len(files)} files checked, {len(bad)} not formatted")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

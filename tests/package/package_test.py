#!/usr/bin/env python3
"""Builds the .deb from a configured build tree into a temporary folder, runs lintian on it
(any error fails), unpacks it into a temporary root and runs the unpacked binary's `check`
with its assets found the ways an installed copy finds them.

usage: package_test.py CPACK BUILD_DIR
Exits 77 (skipped) when cpack or dpkg is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
failures = []


def step(what):
    print(f"package: {what}", flush=True)


def fail(what):
    print(f"package: FAIL: {what}", flush=True)
    failures.append(what)


def build_package(cpack, build_dir, out):
    started = time.monotonic()
    run = subprocess.run([cpack, "-G", "DEB", "--config",
                          os.path.join(build_dir, "CPackConfig.cmake"), "-B", out],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"package: cpack failed ({run.returncode}):\n{run.stdout}{run.stderr}")
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if len(debs) != 1:
        sys.exit(f"package: cpack wrote {debs}, not one .deb")
    step(f"built {debs[0]} in {time.monotonic() - started:.1f} s")
    return os.path.join(out, debs[0])


def run_lintian(deb):
    if not shutil.which("lintian"):
        step("lintian is not installed (scripts/setup-deps installs it): not run")
        return
    started = time.monotonic()
    run = subprocess.run(["lintian", "--fail-on", "none", "--display-info", "--tag-display-limit", "0", deb],
                         capture_output=True, text=True)
    tags = [l for l in run.stdout.splitlines() if l[:2] in ("E:", "W:", "I:", "P:")]
    step(f"lintian ran in {time.monotonic() - started:.1f} s: "
         f"{len(tags)} tag(s)" + "".join("\n  " + t for t in tags))
    if run.returncode != 0:
        fail(f"lintian exited {run.returncode}: {run.stderr.strip()}")
    for tag in tags:
        if tag.startswith("E:"):
            fail(f"lintian error {tag}")


def sneakhouse(binary, args, env_assets=None, cwd=None):
    env = {k: v for k, v in os.environ.items() if k != "SNEAKHOUSE_ASSETS"}
    if env_assets is not None:
        env["SNEAKHOUSE_ASSETS"] = env_assets
    return subprocess.run([binary, "--quiet", *args], capture_output=True, text=True, env=env,
                          cwd=cwd)


def expect_check_passes(binary, how, args=(), env_assets=None, cwd=None):
    run = sneakhouse(binary, [*args, "check"], env_assets, cwd)
    if run.returncode != 0 or "check: all" not in run.stdout:
        fail(f"check with the assets {how} exited {run.returncode}:\n{run.stdout}{run.stderr}")
    else:
        step(f"check passes with the assets {how}")


def check_installed(deb, tmp):
    root = os.path.join(tmp, "root")
    subprocess.run(["dpkg", "-x", deb, root], check=True)
    binary = os.path.join(root, "usr/games/sneakhouse")
    assets = os.path.join(root, "usr/share/sneakhouse/assets")
    for path in (binary, assets + "/scenes.json", root + "/usr/share/man/man6/sneakhouse.6.gz",
                 root + "/usr/share/applications/sneakhouse.desktop",
                 root + "/usr/share/doc/sneakhouse/copyright"):
        if not os.path.exists(path):
            fail(f"the package has no {os.path.relpath(path, root)}")
    if failures:
        return
    # Run from the temporary folder, away from any checkout.
    expect_check_passes(binary, "installed beside the binary", cwd=tmp)
    expect_check_passes(binary, "named by --assets", ["--assets", assets], cwd=tmp)
    expect_check_passes(binary, "named by SNEAKHOUSE_ASSETS", env_assets=assets, cwd=tmp)

    # Installed assets gone: named, never replaced by a checkout's.
    moved = os.path.join(tmp, "moved-assets")
    os.rename(assets, moved)
    run = sneakhouse(binary, ["check"], cwd=tmp)
    said = run.stdout + run.stderr
    if run.returncode != 2 or f'installed "{assets}" does not exist' not in said:
        fail(f"check without its installed assets exited {run.returncode}, printing:\n{said}")
    else:
        step("check without its installed assets names the folder it tried")
    expect_check_passes(binary, "moved and named by --assets", ["--assets", moved], cwd=tmp)
    expect_check_passes(binary, "moved and named by SNEAKHOUSE_ASSETS", env_assets=moved,
                        cwd=tmp)


def main(cpack, build_dir):
    for tool in (cpack, "dpkg", "dpkg-shlibdeps"):
        if not shutil.which(tool):
            print(f"package: {tool} is missing: skipped")
            return SKIP
    with tempfile.TemporaryDirectory(prefix="sneak_package_") as tmp:
        deb = build_package(cpack, build_dir, os.path.join(tmp, "out"))
        run_lintian(deb)
        check_installed(deb, tmp)
    if failures:
        print(f"package: {len(failures)} failure(s)")
        return 1
    step("all good")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    sys.exit(main(*sys.argv[1:]))

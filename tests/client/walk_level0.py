#!/usr/bin/env python3
"""Walks and wins level 0 in the window with xdotool keys and mouse look, as a player
would: W held for a time, the view turned by mouse counts, R, E and Q pressed.

Where the player stands is read back from the session's own recording: the part
written so far, replayed headless, ends where the window is now. So each leg is walked,
measured and corrected, and timing jitter of the window does not add up.

Usage: walk_level0.py SNEAKHOUSE RECORDING.part catch|win
  catch: up the hall into the owner's sight, until he has caught the player
  win:   the key from the living room to the lock of the main door
"""
import math
import re
import subprocess
import sys
import time

BIN, RECORDING, TASK = sys.argv[1], sys.argv[2], sys.argv[3]
DEGREES_A_COUNT = 0.15  # the settings' default mouse sensitivity
SPEED = 10.4  # units walked for each second W is held, stop included


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def replay(what):
    """The replay's output with `what` (an expect line) added where the window is now."""
    with open(RECORDING) as f:
        lines = [l for l in f.read().split("\n")[:-1] if not l.startswith("expect ")]
    lines.append(what)
    script = RECORDING + ".probe.scn"
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run([BIN, "--quiet", "run", script], capture_output=True, text=True)
    return out.returncode, out.stdout + out.stderr


def probe(what):
    """The value of `what` (a world position or rotation) where the window is now."""
    _, out = replay(what + " 9999 9999 9999")
    m = re.search(r"got \[([^,]+), ([^,]+), ([^\]]+)\]", out)
    if not m:
        sys.exit("walk_level0: no answer from the replay: " + out)
    return [float(v) for v in m.groups()]


def holds(what):
    """Whether the expect line `what` holds where the window is now."""
    settle()
    rc, out = replay(what)
    if rc != 0 and "expected" not in out:
        sys.exit("walk_level0: the replay failed: " + out)
    return rc == 0


def settle():
    # A look there and back writes a line, so the recording holds every frame so far.
    time.sleep(0.3)
    xdo("mousemove_relative", "--", 1, 0)
    time.sleep(0.05)
    xdo("mousemove_relative", "--", -1, 0)
    time.sleep(0.1)


def where():
    settle()
    pos = probe("expect position @Player/Camera")
    rot = probe("expect rotation @Player/Camera")
    return pos, rot[1], (rot[0] + 180) % 360 - 180


def turn(dx, dy):
    # In steps, so the pointer never meets the screen's edge.
    while dx or dy:
        sx, sy = max(-100, min(100, dx)), max(-100, min(100, dy))
        xdo("mousemove_relative", "--", sx, sy)
        time.sleep(0.05)
        dx, dy = dx - sx, dy - sy
    time.sleep(0.1)


def counts(degrees):
    return int(round(((degrees + 180) % 360 - 180) / DEGREES_A_COUNT))


def face(yaw_wanted, pitch_wanted=None):
    _, yaw, pitch = where()
    dy = 0 if pitch_wanted is None else counts(pitch_wanted - pitch)
    turn(counts(yaw_wanted - yaw), dy)


def go(x, z, near=0.5, legs=4):
    for _ in range(legs):
        (px, _, pz), yaw, pitch = where()
        d = math.hypot(x - px, z - pz)
        if d < near:
            return
        turn(counts(math.degrees(math.atan2(x - px, z - pz)) - yaw), counts(-pitch))
        xdo("keydown", "w")
        time.sleep(max(0.03, d / SPEED - 0.02))  # xdotool's own delay
        xdo("keyup", "w")
    (px, _, pz), _, _ = where()
    print(f"walk_level0: reached ({px:.1f}, {pz:.1f}) on the way to ({x}, {z})")


def aim(target):
    (cx, cy, cz), yaw, pitch = where()
    tx, ty, tz = target
    yaw_wanted = math.degrees(math.atan2(tx - cx, tz - cz))
    pitch_wanted = math.degrees(math.atan2(cy - ty, math.hypot(tx - cx, tz - cz)))
    turn(counts(yaw_wanted - yaw), counts(pitch_wanted - pitch))


def press(key):
    xdo("keydown", key)
    time.sleep(0.1)
    xdo("keyup", key)
    time.sleep(0.1)


KEY = probe("expect position @Levels/Level0/Key")
LOCK = probe("expect position @House/MainDoorLock")


def into_living_room():
    go(-1.4, -7.2)
    if not holds("expect field @House/LivingDoor/Leaf:DoorController isOpen true"):
        face(270, 0)
        press("r")
        time.sleep(1.2)
    go(-10, -7.2)


if TASK == "catch":
    # Up the hall to the corridor at its far end, where the owner walks his round,
    # and along it towards him until he has seen and caught the player.
    go(0, 7.5)
    for _ in range(30):
        if holds("expect field @GameManager:GameManager isGameOver true"):
            print("walk_level0: the owner caught the player")
            sys.exit(0)
        ox, _, oz = probe("expect position @HouseOwner")
        if oz > 5:
            go(max(-6.0, min(12.0, ox)), 8.5, near=1.5, legs=1)
        else:
            time.sleep(1)
    sys.exit("walk_level0: the owner never came")

into_living_room()
go(-12.0, -3.9)
aim(KEY)
press("e")  # the key by the television
time.sleep(1.5)
go(-4, -7.2)
go(-1.3, -8.3)
go(-0.4, -13.0)
aim(LOCK)
press("q")  # the lock of the main door
print("walk_level0: the key was carried to the main door")

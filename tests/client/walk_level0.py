#!/usr/bin/env python3
"""Walks and wins level 0 in the window as a player would, with one kind of input: the
keys and the mouse's look (the default), the keyboard alone (the arrows look), or a
virtual game controller alone (the sticks walk and look, A, X and Y act).

Where the player stands is read back from the session's own recording: the part
written so far, replayed headless, ends where the window is now. So each leg is walked,
measured and corrected, and timing jitter of the window does not add up.

Usage: walk_level0.py SNEAKHOUSE RECORDING.part [--keys | --pad FIFO] catch|win|until EXPECT
  catch: up the hall into the owner's way, until he has caught the player
  win:   the key from the living room to the lock of the main door (exit 3: caught)
  until: waits (a minute at most) until the scenario line EXPECT holds in the window
"""
import math
import re
import subprocess
import sys
import time

BIN, RECORDING = sys.argv[1], sys.argv[2]
ARGS = sys.argv[3:]
MODE, PAD = "mouse", None
if ARGS[0] == "--keys":
    MODE, ARGS = "keys", ARGS[1:]
elif ARGS[0] == "--pad":
    MODE, PAD, ARGS = "pad", open(ARGS[1], "w", buffering=1), ARGS[2:]
TASK = ARGS[0]
DEGREES_A_COUNT = 0.15  # the settings' default mouse sensitivity
DEGREES_A_SECOND = 120  # the settings' default stick speed, which the arrows share
SPEED = 10.4  # units walked for each second W is held, stop included
PAD_BUTTON = {"e": "a", "q": "x", "r": "y"}  # the actions' buttons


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
    # An object the line names is not there yet while the next scene loads.
    if rc != 0 and "expected" not in out and "no object at" not in out:
        sys.exit("walk_level0: the replay failed: " + out)
    return rc == 0


def settle():
    # The recording reaches the present within a quarter of a second.
    time.sleep(0.5)


def pad(line):
    PAD.write(line + "\n")


def hold(seconds, down, up):
    down()
    time.sleep(max(0.0, seconds - 0.02))  # xdotool's own delay
    up()


def where():
    settle()
    pos = probe("expect position @Player/Camera")
    rot = probe("expect rotation @Player/Camera")
    return pos, rot[1], (rot[0] + 180) % 360 - 180


def turn(yaw, pitch):
    """Turns the view by `yaw` degrees to the right and `pitch` down."""
    if MODE == "mouse":
        dx, dy = counts(yaw), counts(pitch)
        # In steps, so the pointer never meets the screen's edge.
        while dx or dy:
            sx, sy = max(-100, min(100, dx)), max(-100, min(100, dy))
            xdo("mousemove_relative", "--", sx, sy)
            time.sleep(0.05)
            dx, dy = dx - sx, dy - sy
    else:
        for degrees, keys, axis in ((yaw, ("Left", "Right"), "rightx"),
                                    (pitch, ("Up", "Down"), "righty")):
            if abs(degrees) < 0.5:
                continue
            sign = 1 if degrees > 0 else -1
            if MODE == "keys":
                key = keys[sign > 0]
                hold(abs(degrees) / DEGREES_A_SECOND, lambda: xdo("keydown", key),
                     lambda: xdo("keyup", key))
            else:
                # A small turn is a small push, so it is as fine as a large one.
                push = 1.0 if abs(degrees) > 30 else 0.25
                hold(abs(degrees) / (DEGREES_A_SECOND * push),
                     lambda: pad(f"{axis} {sign * push}"), lambda: pad(f"{axis} 0"))
    time.sleep(0.1)


def walk(seconds):
    if MODE == "pad":
        hold(seconds, lambda: pad("lefty -1"), lambda: pad("lefty 0"))
    else:
        hold(seconds, lambda: xdo("keydown", "w"), lambda: xdo("keyup", "w"))


def counts(degrees):
    return int(round(degrees / DEGREES_A_COUNT))


def angle(degrees):
    return (degrees + 180) % 360 - 180


def face(yaw_wanted, pitch_wanted=None):
    _, yaw, pitch = where()
    turn(angle(yaw_wanted - yaw), 0 if pitch_wanted is None else angle(pitch_wanted - pitch))


def go(x, z, near=0.5, legs=4):
    for _ in range(legs):
        (px, _, pz), yaw, pitch = where()
        d = math.hypot(x - px, z - pz)
        if d < near:
            return
        turn(angle(math.degrees(math.atan2(x - px, z - pz)) - yaw), angle(-pitch))
        walk(max(0.05, d / SPEED))
    (px, _, pz), _, _ = where()
    print(f"walk_level0: reached ({px:.1f}, {pz:.1f}) on the way to ({x}, {z})")


def aim(target, within=1.5):
    # Turned, measured and turned again: a held key or stick turns by time, not counts.
    for _ in range(4):
        (cx, cy, cz), yaw, pitch = where()
        tx, ty, tz = target
        yaw_wanted = math.degrees(math.atan2(tx - cx, tz - cz))
        pitch_wanted = math.degrees(math.atan2(cy - ty, math.hypot(tx - cx, tz - cz)))
        dyaw, dpitch = angle(yaw_wanted - yaw), angle(pitch_wanted - pitch)
        if abs(dyaw) < within and abs(dpitch) < within:
            return
        turn(dyaw, dpitch)


def press(key):
    if MODE == "pad":
        hold(0.1, lambda: pad(PAD_BUTTON[key] + " down"), lambda: pad(PAD_BUTTON[key] + " up"))
    else:
        hold(0.1, lambda: xdo("keydown", key), lambda: xdo("keyup", key))
    time.sleep(0.1)


if TASK == "until":
    end = time.monotonic() + 60
    while time.monotonic() < end:
        if holds(ARGS[1]):
            sys.exit(0)
    sys.exit("walk_level0: never came to hold: " + ARGS[1])

KEY = probe("expect position @Levels/Level0/Key")
LOCK = probe("expect position @House/MainDoorLock")


def unless_caught():
    # On a slow machine the owner's round can reach the player on the way: exit 3 says
    # so, for the session to take the rewarded retry and walk again.
    if holds("expect field @GameManager:GameManager isGameOver true"):
        print("walk_level0: caught on the way")
        sys.exit(3)


def through_living_door(at, facing, then, through, why):
    # The owner opens and closes doors on his round too: tried again from `at` until the
    # player is through, the door opened (facing it) whenever it is shut.
    for _ in range(3):
        unless_caught()
        go(*at)
        if not holds("expect field @House/LivingDoor/Leaf:DoorController isOpen true"):
            face(facing, 0)
            press("r")
            time.sleep(1.2)
        for point in then:
            go(*point)
        (px, _, _), _, _ = where()
        if through(px):
            return
    sys.exit("walk_level0: the living-room door never let the player " + why)


if TASK == "catch":
    # Up the hall to where the owner crosses it on his round (the study door to the
    # bedroom door), and towards him once he is in the hall, until he has caught the player.
    go(0, 4)
    for _ in range(40):
        if holds("expect field @GameManager:GameManager isGameOver true"):
            print("walk_level0: the owner caught the player")
            sys.exit(0)
        ox, _, oz = probe("expect position @HouseOwner")
        if abs(ox) < 4 and oz > -6:
            go(ox, oz, near=2.5, legs=1)
    sys.exit("walk_level0: the owner never came")

through_living_door((-1.4, -7.2), 270, [(-10, -7.2)], lambda px: px < -6, "through")
for _ in range(3):
    unless_caught()
    go(-12.0, -3.9)
    aim(KEY)
    press("e")  # the key by the television
    time.sleep(1.5)
    if holds("expect active @Levels/Level0/Key false"):
        break
else:
    sys.exit("walk_level0: the key was not picked up")
through_living_door(
    (-6.6, -7.2),
    90,
    [(-4, -7.2), (-1.3, -8.3)],
    lambda px: px > -3,
    "back into the hall",
)
go(-0.4, -13.0)
aim(LOCK)
press("q")  # the lock of the main door
print("walk_level0: the key was carried to the main door")

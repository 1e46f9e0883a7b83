#!/bin/sh
# The end screens of the missions and of a prank level, each left by a mouse click in
# a window under Xvfb: "Mission complete" by Next, "Mission failed" by Restart, and a
# level's time over by "No thanks" and then Home. (Level complete and Caught are left by
# clicks in level_e2e.sh.) The recordings say what the sessions did.
# Usage: endings_e2e.sh SNEAKHOUSE
set -u
BIN=$1
HERE=$(cd "$(dirname "$0")" && pwd)
WINDOW_TEST=endings_e2e
. "$HERE/window_lib.sh"
window_need "skipped: xvfb-run, xdotool and python3 are needed" xvfb-run xdotool python3
window_init endings
window_display 400
store() { printf '%s\n' "$2" >"$DIR/$1-store.scn"; "$BIN" --store "$DIR/$1.db" --quiet run "$DIR/$1-store.scn" >/dev/null; }
# A mouse click at a window point; the session must record it as the pointer's.
clicked() { grep -q "^pointer-click " "$DIR/$1.scn" && ! grep -q '^click ' "$DIR/$1.scn"; }

# Waits until a scenario line holds in the window, read from its recording so far.
waiter() {
    printf '#!/bin/sh\npython3 "%s/walk_level0.py" "%s" "%s/%s.scn.part" until "$1" >>"%s/wait.log" 2>&1\n' \
        "$HERE" "$BIN" "$DIR" "$1" "$DIR" >"$DIR/$1-wait.sh"
    chmod +x "$DIR/$1-wait.sh"
}

# 1. Mission 1: the key in the hall picked up, "Mission complete", Next.
waiter complete
cat >"$DIR/complete.sh" <<EOS
#!/bin/sh
"$DIR/complete-wait.sh" 'expect active @UIManager1/Info true' || exit 1
xdotool mousemove 640 550 click 1; sleep 0.3   # the briefing's OK
xdotool keydown w; sleep 0.9; xdotool keyup w   # over the key
"$DIR/complete-wait.sh" 'expect active @UIManager1/MissionComplete true' || exit 1
xdotool mousemove 640 340 click 1; sleep 1.5   # Next
EOS
chmod +x "$DIR/complete.sh"
store complete 'store clear'
session complete 1200 GamePlay_Copy stop "$DIR/complete.sh" || fail "the mission-complete session failed"
clicked complete || fail "the mission-complete session was not clicked through"
grep -q '^expect store "Activity" 1$' "$DIR/complete.scn" || fail "Next did not go on to mission 2"
echo 'expect active @UIManager1/MissionComplete false' >>"$DIR/complete.scn"
echo 'expect active @Activities/SneakPast true' >>"$DIR/complete.scn"
"$BIN" --quiet run "$DIR/complete.scn" >"$DIR/complete-replay.log" 2>&1 ||
    fail "mission 2 did not start after Next (replay)"

# 2. Mission 2: out into the hall in the owner's way, "Mission failed", Restart.
waiter failed
cat >"$DIR/failed.sh" <<EOS
#!/bin/sh
"$DIR/failed-wait.sh" 'expect active @HouseOwner true' || exit 1
sleep 1.2
xdotool keydown d; sleep 2.2; xdotool keyup d   # into the hall, in his sight
"$DIR/failed-wait.sh" 'expect active @UIManager1/MissionFailed true' || exit 1
xdotool mousemove 640 340 click 1; sleep 1.5   # Restart
EOS
chmod +x "$DIR/failed.sh"
store failed 'store set Activity 1'
session failed 1200 GamePlay_Copy stop "$DIR/failed.sh" || fail "the mission-failed session failed"
clicked failed || fail "the mission-failed session was not clicked through"
echo 'expect active @UIManager1/MissionFailed false' >>"$DIR/failed.scn"
echo 'expect field @HouseOwner:EnemyController2 isgameover false' >>"$DIR/failed.scn"
echo 'expect position @Player -8 1.8 -8 0.1' >>"$DIR/failed.scn"
"$BIN" --quiet run "$DIR/failed.scn" >"$DIR/failed-replay.log" 2>&1 ||
    fail "Restart did not start the mission again (replay)"

# 3. Level 0's countdown (two minutes) runs out while the player waits in the hall,
# where the owner's round does not look: "No thanks", then Home.
waiter timeover
cat >"$DIR/timeover.sh" <<EOS
#!/bin/sh
"$DIR/timeover-wait.sh" 'expect active @UIManager/ObjectiveDialogue true' || exit 1
xdotool mousemove 640 480 click 1               # the objective's OK
sleep 112
"$DIR/timeover-wait.sh" 'expect active @UIManager/TimeOverPanel true' || exit 1
xdotool mousemove 640 460 click 1               # "No thanks"
"$DIR/timeover-wait.sh" 'expect active @UIManager/FailDialogue true' || exit 1
xdotool mousemove 770 460 click 1; sleep 2     # Home
EOS
chmod +x "$DIR/timeover.sh"
store timeover 'store set SelectedLevelNumber 0
store set Once 1'
session timeover 9000 GamePlay stop "$DIR/timeover.sh" || fail "the time-over session failed"
clicked timeover || fail "the time-over session was not clicked through"
grep -q '^expect scene "MainMenu"$' "$DIR/timeover.scn" || fail "Home did not lead to the main menu"
"$BIN" --quiet run "$DIR/timeover.scn" >"$DIR/timeover-replay.log" 2>&1 ||
    fail "the time-over session does not replay"

echo "endings_e2e: mission complete, mission failed and time over were each left by a click"

#!/bin/sh
# A player's first level in a window under Xvfb, each session with one kind of input:
# the mouse from the splash through the menus, level 0 walked and won with the keys and
# the mouse's look, Next clicked into level 1, with the default settings showing no ad;
# then a virtual game controller alone from the splash to a level, walking and pausing.
# The recordings and the logs say what the sessions did.
# Usage: level_e2e.sh SNEAKHOUSE
set -u
BIN=$1
HERE=$(cd "$(dirname "$0")" && pwd)
WINDOW_TEST=level_e2e
. "$HERE/window_lib.sh"
window_need "skipped: xvfb-run, xdotool and python3 are needed" xvfb-run xdotool python3
window_init level
window_display 300

# level_session NAME DONE: writes DIR/NAME.sh, the way from the main menu to level 1 with
# one kind of input: each step waits for its screen in the recording so far
# (walk_level0.py), then presses what the variables say. PRELUDE defines the presses,
# WALK_OPTS tells the walker the input, PLAY, LEVEL, OK, RETRY and NEXT press those
# buttons, BEFORE_WIN runs before level 0 is walked and won, AFTER after level 1's
# objective is up. A catch on the way is retried once. DIR/DONE is touched at the end.
BEFORE_WIN=""
AFTER=""
level_session() {
    cat >"$DIR/$1.sh" <<EOS
#!/bin/sh
$PRELUDE
walk() { python3 "$HERE/walk_level0.py" "$BIN" "$DIR/$1.scn.part" $WALK_OPTS "\$@" >>"$DIR/walk.log" 2>&1; }
waitfor() { walk until "\$1"; }
waitfor 'expect scene MainMenu' || exit 1
$PLAY
waitfor 'expect active @Canvas/LevelSelectionPanel true' || exit 1
$LEVEL
waitfor 'expect active @UIManager/ObjectiveDialogue true' || exit 1
$OK
$BEFORE_WIN
walk win; rc=\$?
if [ \$rc = 3 ]; then  # caught on the way: another retry
    waitfor 'expect active @UIManager/WatchVideoPanel true' || exit 1
    $RETRY
    walk win; rc=\$?
fi
[ \$rc = 0 ] || exit 1
waitfor 'expect active @UIManager/WonDialogue true' || exit 1
$NEXT
waitfor 'expect active @UIManager/ObjectiveDialogue true' || exit 1
$AFTER
touch "$DIR/$2"
EOS
    chmod +x "$DIR/$1.sh"
}

# 1. The mouse, with the default settings: Play, the first level, the objective's OK;
# up the hall until the owner catches the player, the rewarded retry clicked; level 0
# then walked and won with W and the mouse's look, each leg corrected from the
# recording (walk_level0.py); Next.
PRELUDE='click() { xdotool mousemove "$1" "$2" click 1; sleep "$3"; }'
WALK_OPTS=""
PLAY="click 640 210 0.3"   # Play
LEVEL="click 360 280 0.3"  # level 1 of the list: level 0
OK="click 640 480 0.5"     # the objective's OK
RETRY="click 640 320 1"    # "Watch a video to try again"
NEXT="click 640 340 0.3"   # Next
BEFORE_WIN="walk catch || exit 1
waitfor 'expect active @UIManager/WatchVideoPanel true' || exit 1
$RETRY"
level_session mouse walked
BEFORE_WIN=""
session mouse 12000 "" stop "$DIR/mouse.sh" || fail "the mouse session failed"
[ -f "$DIR/walked" ] || fail "the level was not walked through"
grep -q '^expect store "TotalUnlockedLevels" 2$' "$DIR/mouse.scn" || fail "level 0 was not won"
grep -q '^expect store "SelectedLevelNumber" 1$' "$DIR/mouse.scn" || fail "Next did not choose level 1"
grep -q '^click ' "$DIR/mouse.scn" && fail "a button was pressed by a key, not clicked"
grep -q 'simulated .* ad is shown' "$DIR/mouse.log" && fail "the default settings showed an ad"
echo 'expect scene GamePlay' >>"$DIR/mouse.scn"
echo 'expect active @Levels/Level1 true' >>"$DIR/mouse.scn"
echo 'expect active @UIManager/ObjectiveDialogue true' >>"$DIR/mouse.scn"
"$BIN" --quiet run "$DIR/mouse.scn" >"$DIR/mouse-replay.log" 2>&1 || fail "level 1 did not come up (replay)"

# 2. The keyboard alone: Tab moves the ring and Enter presses, the arrows look, W walks;
# level 0 won and Next pressed. The first Enter in a dialog shows the ring on its first
# button, the second presses it.
PRELUDE='k() { xdotool key "$1"; sleep 0.3; }'
WALK_OPTS="--keys"
PLAY="k Tab; k Tab; k Return"   # past the speaker to Play
LEVEL="k Tab; k Tab; k Return"  # the first level
OK="k Return; k Return"         # the objective's OK
RETRY="k Return; k Return"      # the rewarded retry, the first button
NEXT="k Return; k Return"       # Next, the dialog's first button
level_session keys keys-walked
session keys 12000 "" stop "$DIR/keys.sh" || fail "the keyboard session failed"
[ -f "$DIR/keys-walked" ] || fail "the keyboard did not walk the level through"
grep -q '^click "@UIManager/WonDialogue/Next"$' "$DIR/keys.scn" || fail "Enter did not press Next"
grep -q '^pointer-click\|^mouse-move' "$DIR/keys.scn" && fail "the keyboard session was driven by the mouse"
grep -q '^expect store "SelectedLevelNumber" 1$' "$DIR/keys.scn" || fail "the keyboard did not reach level 1"
echo 'expect active @Levels/Level1 true' >>"$DIR/keys.scn"
"$BIN" --quiet run "$DIR/keys.scn" >"$DIR/keys-replay.log" 2>&1 || fail "level 1 did not come up (keyboard replay)"

# 3. A game controller alone, virtual (SDL's), fed through a fifo: the d-pad moves the
# focus and A presses, the left stick walks and the right one looks, A picks up, Y opens
# the door and X uses the key; level 0 won, Next pressed, and Start pauses level 1.
mkfifo "$DIR/pad"
PRELUDE="exec 3>\"$DIR/pad\"
p() { echo \"\$1 down\" >&3; sleep 0.1; echo \"\$1 up\" >&3; sleep 0.3; }"
WALK_OPTS="--pad \"$DIR/pad\""
PLAY="p dpdown; p dpdown; p a"   # past the speaker to Play
LEVEL="p dpdown; p dpdown; p a"  # the first level
OK="p dpdown; p a"               # the objective's OK
RETRY="p dpdown; p a"            # the rewarded retry, the first button
NEXT="p dpdown; p a"             # Next
AFTER="p dpdown; p a  # level 1's objective
sleep 0.3
p start"
level_session pad pad-walked
PLAY_OPTS="--virtual-controller $DIR/pad"
session pad 12000 "" stop "$DIR/pad.sh" ||
    fail "the controller session failed"
[ -f "$DIR/pad-walked" ] || fail "the controller did not walk the level through"
grep -q '^click "@Canvas/MainPanel/Play"$' "$DIR/pad.scn" || fail "A did not press Play"
grep -q '^click "@Canvas/LevelSelectionPanel/Level0"$' "$DIR/pad.scn" || fail "A did not choose level 0"
grep -q '^click "@UIManager/WonDialogue/Next"$' "$DIR/pad.scn" || fail "A did not press Next"
grep -q "^stick move-y 1$" "$DIR/pad.scn" || fail "the stick was not recorded"
grep -q '^pointer-click\|^mouse-move' "$DIR/pad.scn" && fail "the controller session was driven by the mouse"
# A controller button stands for its bound key; any other key came from the keyboard.
grep '^key ' "$DIR/pad.scn" | grep -qv '^key \(e\|f\|q\|r\|escape\|space\|up\|down\|left\|right\) ' &&
    fail "the controller session was driven by the keyboard"
grep -q '^expect store "SelectedLevelNumber" 1$' "$DIR/pad.scn" || fail "the controller did not reach level 1"
echo 'expect active @Levels/Level1 true' >>"$DIR/pad.scn"
echo 'expect active @UIManager/PauseDialogue true' >>"$DIR/pad.scn"
"$BIN" --quiet run "$DIR/pad.scn" >"$DIR/pad-replay.log" 2>&1 || fail "level 1 did not come up paused (replay)"

echo "level_e2e: the mouse, the keyboard alone and a controller alone each won level 0 and reached level 1, with no ad shown"

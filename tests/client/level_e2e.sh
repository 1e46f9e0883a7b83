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
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1 ||
    ! command -v python3 >/dev/null 2>&1; then
    echo "level_e2e: skipped: xvfb-run, xdotool and python3 are needed"
    exit 77
fi
DIR=$(mktemp -d /tmp/sneak-level-XXXXXX)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "level_e2e: $*"; for f in "$DIR"/*.log; do echo "--- $f"; cat "$f"; done; exit 1; }
echo '{ "frameCap": 60, "vsync": false }' >"$DIR/settings.json"

cat >"$DIR/session.sh" <<'EOS'
#!/bin/sh
BIN=$1; DIR=$2; NAME=$3; FRAMES=$4; shift 4
SDL_AUDIODRIVER=dummy "$BIN" --store "$DIR/$NAME.db" play $PLAY_EXTRA \
    --record "$DIR/$NAME.scn" --settings "$DIR/settings.json" --quit-after "$FRAMES" \
    >"$DIR/$NAME.log" 2>&1 &
pid=$!
sleep 1.2
"$@"
# Done before the frame limit: SDL makes the TERM a quit, so the recording is whole.
sleep 1
kill -TERM $pid 2>/dev/null
wait $pid
EOS
chmod +x "$DIR/session.sh"
XNUM=$((300 + $$ % 30000))
run() { xvfb-run -n "$XNUM" -a -s "-screen 0 1280x720x24" "$DIR/session.sh" "$BIN" "$DIR" "$@"; }

# 1. The mouse, with the default settings: Play, the first level, the objective's OK;
# up the hall until the owner catches the player, the rewarded retry clicked; level 0
# then walked and won with W and the mouse's look, each leg corrected from the
# recording (walk_level0.py); Next.
cat >"$DIR/mouse.sh" <<EOS
#!/bin/sh
click() { xdotool mousemove "\$1" "\$2" click 1; sleep "\$3"; }
walk() { python3 "$HERE/walk_level0.py" "$BIN" "$DIR/mouse.scn.part" "\$@" >>"$DIR/walk.log" 2>&1; }
waitfor() { walk until "\$1"; }
waitfor 'expect scene MainMenu' || exit 1
click 640 210 0.3  # Play
waitfor 'expect active @Canvas/LevelSelectionPanel true' || exit 1
click 360 280 0.3  # level 1 of the list: level 0
waitfor 'expect active @UIManager/ObjectiveDialogue true' || exit 1
click 640 480 0.5  # the objective's OK
walk catch || exit 1
waitfor 'expect active @UIManager/WatchVideoPanel true' || exit 1
click 640 320 1    # "Watch a video to try again"
walk win; rc=\$?
if [ \$rc = 3 ]; then  # caught again on the way: another retry
    waitfor 'expect active @UIManager/WatchVideoPanel true' || exit 1
    click 640 320 1
    walk win; rc=\$?
fi
[ \$rc = 0 ] || exit 1
waitfor 'expect active @UIManager/WonDialogue true' || exit 1
click 640 340 0.3  # Next
waitfor 'expect active @UIManager/ObjectiveDialogue true' || exit 1
touch "$DIR/walked"
EOS
chmod +x "$DIR/mouse.sh"
PLAY_EXTRA="" run mouse 12000 "$DIR/mouse.sh" || fail "the mouse session failed"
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
cat >"$DIR/keys.sh" <<EOS
#!/bin/sh
k() { xdotool key "\$1"; sleep 0.3; }
walk() { python3 "$HERE/walk_level0.py" "$BIN" "$DIR/keys.scn.part" --keys "\$@" >>"$DIR/walk.log" 2>&1; }
waitfor() { walk until "\$1"; }
waitfor 'expect scene MainMenu' || exit 1
k Tab; k Tab; k Return             # past the speaker to Play
waitfor 'expect active @Canvas/LevelSelectionPanel true' || exit 1
k Tab; k Tab; k Return             # the first level
waitfor 'expect active @UIManager/ObjectiveDialogue true' || exit 1
k Return; k Return                 # the objective's OK
walk win; rc=\$?
if [ \$rc = 3 ]; then             # caught on the way: the rewarded retry, the first button
    waitfor 'expect active @UIManager/WatchVideoPanel true' || exit 1
    k Return; k Return
    walk win; rc=\$?
fi
[ \$rc = 0 ] || exit 1
waitfor 'expect active @UIManager/WonDialogue true' || exit 1
k Return; k Return                 # Next, the dialog's first button
waitfor 'expect active @UIManager/ObjectiveDialogue true' || exit 1
touch "$DIR/keys-walked"
EOS
chmod +x "$DIR/keys.sh"
PLAY_EXTRA="" run keys 12000 "$DIR/keys.sh" || fail "the keyboard session failed"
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
cat >"$DIR/pad.sh" <<EOS
#!/bin/sh
exec 3>"$DIR/pad"
p() { echo "\$1 down" >&3; sleep 0.1; echo "\$1 up" >&3; sleep 0.3; }
walk() { python3 "$HERE/walk_level0.py" "$BIN" "$DIR/pad.scn.part" --pad "$DIR/pad" "\$@" >>"$DIR/walk.log" 2>&1; }
waitfor() { walk until "\$1"; }
waitfor 'expect scene MainMenu' || exit 1
p dpdown; p dpdown; p a            # past the speaker to Play
waitfor 'expect active @Canvas/LevelSelectionPanel true' || exit 1
p dpdown; p dpdown; p a            # the first level
waitfor 'expect active @UIManager/ObjectiveDialogue true' || exit 1
p dpdown; p a                      # the objective's OK
walk win; rc=\$?
if [ \$rc = 3 ]; then             # caught on the way: the rewarded retry, the first button
    waitfor 'expect active @UIManager/WatchVideoPanel true' || exit 1
    p dpdown; p a
    walk win; rc=\$?
fi
[ \$rc = 0 ] || exit 1
waitfor 'expect active @UIManager/WonDialogue true' || exit 1
p dpdown; p a                      # Next
waitfor 'expect active @UIManager/ObjectiveDialogue true' || exit 1
p dpdown; p a                      # level 1's objective
sleep 0.3
p start
touch "$DIR/pad-walked"
EOS
chmod +x "$DIR/pad.sh"
PLAY_EXTRA="--virtual-controller $DIR/pad" run pad 12000 "$DIR/pad.sh" ||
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

#!/bin/sh
# The game's own screens in a window under Xvfb, each driven by one kind of input:
# the keyboard alone from the splash to a level and its pause, and a zombie night
# paused by Esc and by focus loss. The recordings say what the session did.
# Usage: screens_e2e.sh SNEAKHOUSE
set -u
BIN=$1
HERE=$(cd "$(dirname "$0")" && pwd)
WINDOW_TEST=screens_e2e
. "$HERE/window_lib.sh"
window_need "skipped: xvfb-run, xdotool and xwininfo are needed (packages xvfb, xdotool, x11-utils)" \
    xvfb-run xdotool xwininfo
window_init screens
WINDOW_SHOW="*.scn"
# No simulated ad over the screens: the test is about the player's way through them.
ADS="interstitial=none,rewarded=none"
GAME_OPTS="--ads $ADS"
window_display 200

# 1. Keyboard alone: splash → menu → Play → level 1 → its objective's OK → Esc pauses.
cat >"$DIR/keys.sh" <<'EOS'
#!/bin/sh
k() { xdotool key "$1"; sleep 0.4; }
sleep 2.2
k Tab; k Tab; k Return   # the ring past the speaker to Play, pressed
k Tab; k Tab; k Return   # past the speaker, the first level
sleep 2
k Return; k Return       # the objective's OK
sleep 0.5
k Escape                 # playing: Esc pauses
EOS
chmod +x "$DIR/keys.sh"
session keys 600 Splash wait "$DIR/keys.sh" || fail "the keyboard session failed"
grep -q '^click "@Canvas/MainPanel/Play"$' "$DIR/keys.scn" || fail "Enter did not press Play"
grep -q '^expect scene "GamePlay"$' "$DIR/keys.scn" || fail "the keyboard did not reach the level"
grep -q '^click "@UIManager/ObjectiveDialogue/OK"$' "$DIR/keys.scn" || fail "Enter did not close the objective"
echo 'expect active @UIManager/PauseDialogue true' >>"$DIR/keys.scn"
"$BIN" --ads "$ADS" --quiet run "$DIR/keys.scn" >"$DIR/keys-replay.log" 2>&1 ||
    fail "Esc did not pause the level (replay)"

# 2. A zombie night: Esc pauses it; so does focus elsewhere.
cat >"$DIR/zesc.sh" <<'EOS'
#!/bin/sh
sleep 1.5; xdotool key Escape
EOS
cat >"$DIR/zfocus.sh" <<'EOS'
#!/bin/sh
sleep 1.5; xdotool windowfocus "$(xwininfo -root | awk '/Window id/ { print $4 }')"
EOS
chmod +x "$DIR/zesc.sh" "$DIR/zfocus.sh"
for how in zesc zfocus; do
    # The window needs the focus first for its loss to mean anything.
    session "$how" 200 Zombie wait sh -c "xdotool search --sync --name sneakhouse windowfocus; \"$DIR/$how.sh\"" ||
        fail "the $how session failed"
    echo 'expect active @UI/PauseMenu true' >>"$DIR/$how.scn"
    "$BIN" --ads "$ADS" --quiet run "$DIR/$how.scn" >"$DIR/$how-replay.log" 2>&1 ||
        fail "$how did not pause the zombie night"
done
echo "screens_e2e: the keyboard reached the level and paused it; Esc and focus loss pause a zombie night"

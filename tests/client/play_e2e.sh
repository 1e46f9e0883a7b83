#!/bin/sh
# Plays two short sessions in a window under Xvfb with xdotool input, records them,
# and replays each recording headless to the same end state.
# Usage: play_e2e.sh SNEAKHOUSE FIXTURE_DIR
set -u
BIN=$1
FIX=$2
HERE=$(cd "$(dirname "$0")" && pwd)
WINDOW_TEST=play_e2e
. "$HERE/window_lib.sh"
window_need "skipped: xvfb-run, xdotool and xwininfo are needed (packages xvfb, xdotool, x11-utils)" \
    xvfb-run xdotool xwininfo
window_init play
window_display 100

# 1. A menu: the cursor is free and a click lands on the button under it.
session menu 200 "$FIX/ui_menu.scene.json" wait xdotool mousemove 640 360 click 1 || fail "the menu session failed"
grep -q '^pointer-click 640 360$' "$DIR/menu.scn" || fail "the click was not recorded"
echo 'expect text @Status "play"' >>"$DIR/menu.scn"
"$BIN" --quiet run "$DIR/menu.scn" >"$DIR/menu-replay.log" 2>&1 || fail "the menu replay differs"

# 2. A room: walk forward, turn, press the pick-up key.
cat >"$DIR/walk.sh" <<'EOS'
#!/bin/sh
xdotool keydown w; sleep 0.8; xdotool keyup w
xdotool mousemove_relative -- 60 0; sleep 0.2
xdotool key e; sleep 0.2
# Focus elsewhere: the game lets go of the keys and presses its pause button.
xdotool windowfocus "$(xwininfo -root | awk '/Window id/ { print $4 }')"
EOS
chmod +x "$DIR/walk.sh"
session walk 200 "$FIX/client_play.scene.json" wait "$DIR/walk.sh" || fail "the walking session failed"
grep -q '^key w up$' "$DIR/walk.scn" || fail "the key release was not recorded"
grep -q '^mouse-move ' "$DIR/walk.scn" || fail "no mouse look was recorded"
z=$(sed -n 's/^expect position "@Player" [^ ]* [^ ]* \([^ ]*\) .*/\1/p' "$DIR/walk.scn")
awk -v z="$z" 'BEGIN { exit !(z > -2.5) }' || fail "the player did not walk forward (z = $z)"
grep -q '^click "@.*PauseButton"$' "$DIR/walk.scn" || fail "losing focus did not pause"
echo 'expect text @Status "picked up"' >>"$DIR/walk.scn"
echo 'expect text @PauseStatus "paused"' >>"$DIR/walk.scn"
"$BIN" --quiet run "$DIR/walk.scn" >"$DIR/walk-replay.log" 2>&1 || fail "the walk replay differs"
# 3. The game itself: the splash hands over to the main menu, whose Play button opens
# the level selection.
cat >"$DIR/menu-play.sh" <<'EOS'
#!/bin/sh
sleep 2.6
xdotool mousemove 640 210 click 1
EOS
chmod +x "$DIR/menu-play.sh"
session game 330 Splash wait "$DIR/menu-play.sh" || fail "the game session failed"
grep -q '^expect scene "MainMenu"$' "$DIR/game.scn" || fail "the main menu never came up"
grep -q '^pointer-click 640 510$' "$DIR/game.scn" || fail "the click on Play was not recorded"
echo 'expect active @Canvas/LevelSelectionPanel true' >>"$DIR/game.scn"
echo 'expect active @Canvas/MainPanel false' >>"$DIR/game.scn"
"$BIN" --quiet run "$DIR/game.scn" >"$DIR/game-replay.log" 2>&1 || fail "the level selection did not open in the replay"
# 4. The menu's Exit quits the window cleanly, well before the frame limit, and keeps
# the store.
cat >"$DIR/menu-exit.sh" <<'EOS'
#!/bin/sh
sleep 2.6
xdotool mousemove 750 580 click 1
EOS
chmod +x "$DIR/menu-exit.sh"
session quit 330 Splash wait "$DIR/menu-exit.sh" || fail "the quitting session failed"
steps=$(awk '/^step /{n += (NF >= 3 ? $3 : 1)} END{print n + 0}' "$DIR/quit.scn")
[ "$steps" -lt 320 ] || fail "Exit did not quit the window ($steps frames)"
grep -q 'progress is kept in the store' "$DIR/quit.log" || fail "no clean quit"
echo 'expect quit true' >>"$DIR/quit.scn"
"$BIN" --quiet run "$DIR/quit.scn" >"$DIR/quit-replay.log" 2>&1 || fail "the quitting session does not replay"
echo 'expect store Once 1' >"$DIR/kept.scn"
"$BIN" --store "$DIR/quit.db" --quiet run "$DIR/kept.scn" >"$DIR/kept.log" 2>&1 ||
    fail "the store file lost what the session wrote"
echo "play_e2e: every session replayed to the same end state"

#!/bin/sh
# The game's own screens in a window under Xvfb, each driven by one kind of input:
# the keyboard alone from the splash to a level and its pause, and a zombie night
# paused by Esc and by focus loss. The recordings say what the session did.
# Usage: screens_e2e.sh SNEAKHOUSE
set -u
BIN=$1
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1 ||
    ! command -v xwininfo >/dev/null 2>&1; then
    echo "screens_e2e: skipped: xvfb-run, xdotool and xwininfo are needed (packages xvfb, xdotool, x11-utils)"
    exit 77
fi
DIR=$(mktemp -d /tmp/sneak-screens-XXXXXX)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "screens_e2e: $*"; for f in "$DIR"/*.log "$DIR"/*.scn; do echo "--- $f"; cat "$f"; done; exit 1; }
echo '{ "frameCap": 60, "vsync": false }' >"$DIR/settings.json"
# No simulated ad over the screens: the test is about the player's way through them.
ADS="interstitial=none,rewarded=none"

cat >"$DIR/session.sh" <<'EOS'
#!/bin/sh
BIN=$1; DIR=$2; SCENE=$3; NAME=$4; FRAMES=$5; ADS=$6; shift 6
SDL_AUDIODRIVER=dummy "$BIN" --ads "$ADS" --store "$DIR/$NAME.db" play --scene "$SCENE" \
    --record "$DIR/$NAME.scn" --settings "$DIR/settings.json" --quit-after "$FRAMES" \
    >"$DIR/$NAME.log" 2>&1 &
pid=$!
sleep 1.2
"$@"
wait $pid
EOS
chmod +x "$DIR/session.sh"
XNUM=$((200 + $$ % 30000))
run() { xvfb-run -n "$XNUM" -a -s "-screen 0 1280x720x24" "$DIR/session.sh" "$BIN" "$DIR" "$@"; }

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
run Splash keys 600 "$ADS" "$DIR/keys.sh" || fail "the keyboard session failed"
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
    run Zombie "$how" 200 "$ADS" sh -c "xdotool search --sync --name sneakhouse windowfocus; \"$DIR/$how.sh\"" ||
        fail "the $how session failed"
    echo 'expect active @UI/PauseMenu true' >>"$DIR/$how.scn"
    "$BIN" --ads "$ADS" --quiet run "$DIR/$how.scn" >"$DIR/$how-replay.log" 2>&1 ||
        fail "$how did not pause the zombie night"
done
echo "screens_e2e: the keyboard reached the level and paused it; Esc and focus loss pause a zombie night"

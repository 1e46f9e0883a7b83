# What the window tests share; sourced by each after it sets WINDOW_TEST to its name:
#   WINDOW_TEST=play_e2e; . "$HERE/window_lib.sh"

# window_need WHY TOOL...: skips the test (77) with "WINDOW_TEST: WHY" when a tool is missing.
window_need() {
    why=$1
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "$WINDOW_TEST: $why"
            exit 77
        fi
    done
}

# window_init PREFIX: a temp folder DIR, removed at exit, holding the settings (the frame
# cap paces the window, so a number of frames is a known stretch of time) and session.sh.
window_init() {
    DIR=$(mktemp -d "/tmp/sneak-$1-XXXXXX")
    trap 'rm -rf "$DIR"' EXIT
    echo '{ "frameCap": 60, "vsync": false }' >"$DIR/settings.json"
    window_session_script
}

# Fails the test naming why, with every log (and whatever WINDOW_SHOW adds, as globs
# within DIR) printed.
WINDOW_SHOW=""
fail() {
    echo "$WINDOW_TEST: $*"
    for f in "$DIR"/*.log $(for g in $WINDOW_SHOW; do echo "$DIR/$g"; done); do
        echo "--- $f"
        cat "$f"
    done
    exit 1
}

# window_display BASE: its own place to start the display search, so parallel tests do
# not race for one.
window_display() {
    XNUM=$(($1 + $$ % 30000))
}

# window_xvfb COMMAND...: runs the command against a fresh 1280x720 display.
window_xvfb() {
    xvfb-run -n "$XNUM" -a -s "-screen 0 1280x720x24" "$@"
}

# session NAME FRAMES SCENE END COMMAND...: plays SCENE (the game's first scene when
# empty) in a window with the store DIR/NAME.db, recording DIR/NAME.scn and logging to
# DIR/NAME.log, for at most FRAMES frames; COMMAND drives it from 1.2 s on. END "wait"
# waits for the frame limit; "stop" quits the game a second after COMMAND (SDL makes the
# TERM a quit, so the recording is whole). GAME_OPTS and PLAY_OPTS, split into words,
# go before and after "play".
GAME_OPTS=""
PLAY_OPTS=""
session() {
    window_xvfb env GAME_OPTS="$GAME_OPTS" PLAY_OPTS="$PLAY_OPTS" "$DIR/session.sh" "$BIN" "$DIR" "$@"
}

window_session_script() {
    cat >"$DIR/session.sh" <<'EOS'
#!/bin/sh
BIN=$1; DIR=$2; NAME=$3; FRAMES=$4; SCENE=$5; END=$6; shift 6
SDL_AUDIODRIVER=dummy "$BIN" $GAME_OPTS --store "$DIR/$NAME.db" play ${SCENE:+--scene "$SCENE"} \
    $PLAY_OPTS --record "$DIR/$NAME.scn" --settings "$DIR/settings.json" --quit-after "$FRAMES" \
    >"$DIR/$NAME.log" 2>&1 &
pid=$!
sleep 1.2
"$@"
if [ "$END" = stop ]; then
    sleep 1
    kill -TERM $pid 2>/dev/null
fi
wait $pid
EOS
    chmod +x "$DIR/session.sh"
}

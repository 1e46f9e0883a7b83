#!/bin/sh
# A store the game may not write (a newer version's): the headless demo and `run` end
# non-zero naming the store and the cause; the window stands still behind "Progress
# cannot be saved" with Retry and Quit, and Quit ends it the same way. The store is
# never changed. A store held past the busy timeout brings the notice up too, and Retry
# saves what was held once the other process lets go.
# Usage: store_notice_e2e.sh SNEAKHOUSE
set -u
BIN=$1
HERE=$(cd "$(dirname "$0")" && pwd)
WINDOW_TEST=store_notice_e2e
. "$HERE/window_lib.sh"
window_need "skipped: python3 is needed to make the store" python3
window_init notice

# Progress in a store whose header says a newer file format wrote it.
python3 - "$DIR/store.db" <<'EOS' || fail "cannot make the store"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)")
db.execute("INSERT INTO prefs VALUES ('TotalUnlockedLevels', 7)")
db.commit()
db.close()
with open(sys.argv[1], "r+b") as f:
    f.seek(18)
    f.write(bytes([3]))
EOS
before=$(cksum <"$DIR/store.db")

env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$BIN" --store "$DIR/store.db" play \
    >"$DIR/headless.log" 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "the headless demo ended with $rc"
grep -q 'progress cannot be saved: store ".*store.db": writing ".*" refused' "$DIR/headless.log" ||
    fail "the headless demo does not name the store and the cause"

# A script's write to it stops the run at that line, and `run` ends non-zero.
printf 'store set PlayerCash 5\nstore set Never 1\n' >"$DIR/write.scn"
"$BIN" --store "$DIR/store.db" --quiet run "$DIR/write.scn" >"$DIR/run.log" 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "run ended with $rc"
grep -q 'write.scn:1: progress cannot be saved: store ".*store.db": writing "PlayerCash" refused' \
    "$DIR/run.log" || fail "run does not name the line, the store and the cause"

window_need "window part skipped: xvfb-run and xdotool are needed" xvfb-run xdotool
window_display 107
cat >"$DIR/notice.sh" <<'EOS'
#!/bin/sh
DIR=$1; BIN=$2
SDL_AUDIODRIVER=dummy "$BIN" --store "$DIR/store.db" --log-file "$DIR/game.log" play \
    --settings "$DIR/settings.json" --quit-after 1200 >"$DIR/window.log" 2>&1 &
pid=$!
# The splash's first frames write the sound keys: the notice is up by now. Retry keeps
# it up (the store is still refused), Quit ends the session.
sleep 3
xdotool mousemove 376 480 click 1
sleep 0.5
xdotool mousemove 537 480 click 1
wait $pid
echo "rc=$?" >>"$DIR/window.log"
EOS
window_xvfb sh "$DIR/notice.sh" "$DIR" "$BIN" ||
    fail "the window session did not run"
grep -q '^rc=1$' "$DIR/window.log" || fail "the window session did not end with 1"
grep -q 'quit with [0-9]* writes not saved' "$DIR/game.log" || fail "Quit on the notice was not used"
grep -q 'progress cannot be saved: store ".*store.db": writing ".*" refused' "$DIR/window.log" ||
    fail "the exit does not name the store and the cause"
grep -q 'progress is kept' "$DIR/window.log" && fail "it claims the progress is kept"

# A store another process holds past the busy timeout: the notice comes up, and Retry
# once the other lets go saves the held writes and the game goes on.
python3 - "$DIR/held.db" "$DIR/held.ready" <<'EOS' &
import os, sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("PRAGMA journal_mode=WAL")
db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)")
db.execute("BEGIN IMMEDIATE")
open(sys.argv[2], "w").close()
time.sleep(4.5)
db.execute("COMMIT")
EOS
holder=$!
for _ in $(seq 50); do [ -e "$DIR/held.ready" ] && break; sleep 0.1; done
cat >"$DIR/held.sh" <<'EOS'
#!/bin/sh
DIR=$1; BIN=$2
SDL_AUDIODRIVER=dummy "$BIN" --store "$DIR/held.db" --log-file "$DIR/held-game.log" play \
    --settings "$DIR/settings.json" --quit-after 600 >"$DIR/held-window.log" 2>&1 &
pid=$!
sleep 6
xdotool mousemove 376 480 click 1
wait $pid
echo "rc=$?" >>"$DIR/held-window.log"
EOS
window_xvfb sh "$DIR/held.sh" "$DIR" "$BIN" ||
    fail "the held-store session did not run"
wait $holder
grep -q 'store in use by another process: ".*held.db": writing' "$DIR/held-game.log" ||
    fail "the held store did not stop the game"
grep -q 'held progress saved' "$DIR/held-game.log" || fail "Retry did not save the held writes"
grep -q '^rc=0$' "$DIR/held-window.log" || fail "the session did not end with 0 after Retry"
grep -q 'progress is kept in the store' "$DIR/held-window.log" || fail "no clean quit after Retry"
printf 'expect store music_on 1\nexpect store sound_on 1\n' >"$DIR/held-check.scn"
"$BIN" --store "$DIR/held.db" --quiet run "$DIR/held-check.scn" >"$DIR/held-check.log" 2>&1 ||
    fail "the held writes are not in the store"

[ "$(cksum <"$DIR/store.db")" = "$before" ] || fail "the store was changed"
ls "$DIR" | grep -q corrupt && fail "the store was moved aside"
echo "store_notice_e2e: the notice held the game; Quit, run and the headless demo ended non-zero; Retry saved"

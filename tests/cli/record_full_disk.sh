#!/usr/bin/env bash
# `play --record` onto a full disk (a small tmpfs filled up): the session exits non-zero
# naming the reason, and no half recording is left; onto an existing file it refuses. Skips (77) where no tmpfs can be
# mounted or no X server can be started.
set -u
bin=$1
command -v xvfb-run >/dev/null || { echo "no xvfb-run"; exit 77; }
work=$(mktemp -d /tmp/sneak-record-full-XXXXXX)
mkdir -p "$work/full" "$work/config"
if ! mount -t tmpfs -o size=64k tmpfs "$work/full" 2>/dev/null; then
  rm -rf "$work"; echo "cannot mount a tmpfs here"; exit 77
fi
cleanup() { umount "$work/full" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
dd if=/dev/zero of="$work/full/filler" bs=4k count=100 2>/dev/null
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy xvfb-run -a "$bin" \
  --store "$work/store.db" play --record "$work/full/session.scn" --quit-after 120 \
  >"$work/out.log" 2>&1
rc=$?
if [ "$rc" -eq 0 ]; then echo "exit 0 on a full disk"; cat "$work/out.log"; exit 1; fi
if ! grep -q 'the recording ".*session.scn" stopped: No space left on device' "$work/out.log"; then
  echo "no reason named (exit $rc):"; cat "$work/out.log"; exit 1
fi
if ls "$work/full" | grep -q session; then echo "a half recording was left"; ls -la "$work/full"; exit 1; fi
echo "full-disk recording: exit $rc, reason named, nothing left"

# A recording that cannot start (its file exists, no --force) ends before any scene, and
# says so without claiming to quit in a scene.
echo precious > "$work/kept.scn"
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy xvfb-run -a "$bin" \
  --store "$work/store.db" play --record "$work/kept.scn" --quit-after 10 >"$work/out2.log" 2>&1
rc=$?
if [ "$rc" -eq 0 ] || ! grep -q -- '--force' "$work/out2.log" || grep -q 'quit in ""' "$work/out2.log" ||
   [ "$(cat "$work/kept.scn")" != precious ]; then
  echo "an existing recording target (exit $rc):"; cat "$work/out2.log"; exit 1
fi
echo "existing target: exit $rc, kept, no empty scene named"

#!/usr/bin/env bash
# The window build on a real X server (Xvfb, Mesa software rendering): the game opens its
# window, plays level 1 for a second and saves a screenshot that is not blank. On failure
# the game's own output and log are shown.
set -uo pipefail
exe=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
rm -f "$out"
fail() {
    echo "FAILED: $1"
    echo "--- game output ---"
    cat "$work/output"
    echo "--- $data/timberline.log ---"
    cat "$data/timberline.log" 2>/dev/null
    exit 1
}
# Ended here, before ctest's time-out, so that a game that hangs still shows its output.
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout -k 5 100 xvfb-run -a -s "-screen 0 720x1280x24" \
  "$exe" --level 1 --frames 60 --data-dir "$data" --screenshot "$out" >"$work/output" 2>&1
rc=$?
test "$rc" -ne 124 || fail "the game did not end within 100 s"
test "$rc" -eq 0 || fail "the game exited with $rc"
test -s "$out" || fail "no screenshot written"
# A blank or single-colour frame compresses to a few kilobytes; a drawn level does not.
size=$(stat -c %s "$out")
echo "screenshot $out: $size bytes"
test "$size" -gt 30000 || fail "screenshot looks blank"
grep -q "Screenshot saved" "$data/timberline.log" || fail "the game did not report the screenshot"

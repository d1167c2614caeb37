#!/usr/bin/env bash
# The window build on a real X server (Xvfb, Mesa software rendering): the game opens its
# window, plays level 1 for a second and saves a screenshot that is not blank.
set -euo pipefail
exe=$1
out=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
rm -f "$out"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 720x1280x24" \
  "$exe" --level 1 --frames 60 --data-dir "$data" --screenshot "$out" >/dev/null 2>&1
test -s "$out" || { echo "no screenshot written"; exit 1; }
# A blank or single-colour frame compresses to a few kilobytes; a drawn level does not.
size=$(stat -c %s "$out")
echo "screenshot $out: $size bytes"
test "$size" -gt 30000 || { echo "screenshot looks blank"; exit 1; }
grep -q "Screenshot saved" "$data/timberline.log" || { echo "the game did not report the screenshot"; exit 1; }

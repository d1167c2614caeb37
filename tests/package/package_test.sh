#!/usr/bin/env bash
# The Debian package as a player gets it: cpack builds it from the build tree; it depends on
# run-time packages only, each installed here; dpkg installs it into a scratch root (a dpkg
# database of its own) from which the desktop entry's command starts the game headless,
# from another folder, with its assets; dpkg removes it again and leaves no file behind.
# And `cmake --install` under another prefix gives a game that finds its assets too.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d /tmp/timberline-package-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$(echo "$tmp"/pkg/timberline_*.deb)
[ -f "$deb" ] || fail "no package was made"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in $(echo "$depends" | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g'); do
  case "$dep" in *-dev) fail "a build-time package among the dependencies: $dep" ;; esac
  dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q "install ok installed" \
    || fail "dependency $dep is not an installed package here"
done
echo "$depends" | grep -q "libsdl2-2.0-0" || fail "the SDL run-time library is not among the dependencies"

root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
dpkg() { command dpkg --root="$root" --force-not-root --force-depends --log=/dev/null "$@"; }
dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -i failed"; }

desktop=$root/usr/share/applications/timberline.desktop
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
icon=$(sed -n 's/^Icon=//p' "$desktop")
png=$root/usr/share/icons/hicolor/256x256/apps/$icon.png
[ -f "$png" ] || fail "the icon $icon is not in the hicolor theme"
[ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the icon is not a PNG"
[ "$(od -An -N8 -j16 -tu1 "$png" | tr -s ' ')" = " 0 0 1 0 0 0 1 0" ] || fail "the icon is not 256 x 256"

# The entry's command, found on the PATH as the desktop finds it, run from another folder.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
out=$(cd / && PATH="$root/usr/bin:$PATH" HOME="$tmp/home" SDL_AUDIODRIVER=dummy \
      $exec_line --headless --frames 60 --level 1 --print-screen --data-dir "$tmp/data" 2>/dev/null) \
  || fail "the installed game failed: $out"
echo "$out" | grep -qx 'screen 1' || fail "the installed game did not open level 1: $out"
echo "$out" | grep -q '"First throw"' || fail "the installed game did not read its level file: $out"
grep -q "Cannot\|not found" "$tmp/data/timberline.log" && fail "the installed game missed a file: $(grep -m3 'Cannot\|not found' "$tmp/data/timberline.log")"

# An install under any prefix finds its assets beside its bin/ folder.
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null || fail "cmake --install failed"
for f in bin/timberline share/applications/timberline.desktop share/icons/hicolor/256x256/apps/timberline.png \
         share/timberline/assets/StreamingAssets/gbcfg.json share/timberline/assets/levels/100.json; do
  [ -f "$tmp/prefix/$f" ] || fail "cmake --install did not put $f under the prefix"
done
out=$(cd / && SDL_AUDIODRIVER=dummy "$tmp/prefix/bin/timberline" --headless --frames 30 --level 100 --print-screen \
      --data-dir "$tmp/data2" 2>/dev/null) || fail "the game under the prefix failed: $out"
echo "$out" | grep -qx 'screen 100' || fail "the game under the prefix did not open level 100: $out"

dpkg -r timberline >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -r failed"; }
left=$(find "$root" -path "$root/var" -prune -o -type f -print | head -5)
[ -z "$left" ] || fail "files left after removal: $left"
echo "package test: built, installed, started and removed $(basename "$deb")"

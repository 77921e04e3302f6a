#!/usr/bin/env bash
# Installs the game into a scratch prefix the way a package would, checks the desktop entry,
# the AppStream metainfo, the icon and the assets, then starts the installed launcher from an
# unrelated working directory under Xvfb, expects the main menu on screen and quits it with
# Escape.
# Usage: install_test.sh <path-to-built-meteorkeys> <repository-root>
set -euo pipefail

binary=$(readlink -f "$1")
build_dir=$(dirname "$binary")
app_id=io.github.meteorkeys.Meteorkeys

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in cmake desktop-file-validate appstreamcli xvfb-run xdotool import convert identify; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (make test-packages installs it)"
done

# A space and a single quote in the prefix make sure the launcher and the desktop entry
# quote the installed paths.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/install root's prefix"

timeout 60 cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install into a scratch prefix failed"; }

launcher="$prefix/games/meteorkeys"
data="$prefix/share/games/meteorkeys"
doc="$prefix/share/doc/meteorkeys"
desktop="$prefix/share/applications/$app_id.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
icon="$prefix/share/icons/hicolor/256x256/apps/$app_id.png"

for file in "$desktop" "$metainfo" "$icon" "$data/resources/player.png" \
            "$data/Resources/asteroid.png" "$data/resources/font/Share-TechMono.ttf" \
            "$data/resources/font/LICENSE" "$prefix/share/man/man6/meteorkeys.6.gz" \
            "$doc/copyright" "$doc/changelog.gz"; do
  [ -f "$file" ] || fail "not installed: ${file#"$prefix"/}"
done
[ -x "$launcher" ] || fail "the launcher games/meteorkeys is not installed as an executable"

timeout 30 desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app_id.desktop"
timeout 30 appstreamcli validate --no-net "$metainfo" ||
  fail "appstreamcli validate rejects $app_id.metainfo.xml"

grep -Fxq "Exec=\"$launcher\"" "$desktop" ||
  fail "the desktop entry does not start the installed launcher: $(grep '^Exec=' "$desktop")"
grep -Fxq "Path=$data" "$desktop" ||
  fail "the desktop entry does not run in the data directory: $(grep '^Path=' "$desktop")"
grep -Fxq "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the installed icon"
icon_size=$(identify -format '%wx%h' "$icon")
[ "$icon_size" = 256x256 ] || fail "the hicolor 256x256 icon is $icon_size"

# Start from a directory without any assets: only the launcher can make them resolve.
elsewhere="$scratch/elsewhere"
mkdir "$elsewhere"
cd "$elsewhere"

cat >"$scratch/session.sh" <<'SESSION'
set -u
launcher=$1 shot=$2 log=$3
"$launcher" >"$log" 2>&1 &
game=$!
finish() { kill "$game" 2>/dev/null; wait "$game" 2>/dev/null; echo "$1"; exit 1; }
# Polled rather than waited for with --sync: SDL may replace its first window while setting up
# the renderer, and a search that meets the vanishing one fails with BadWindow.
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Meteorkeys$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] || ! kill -0 "$game" 2>/dev/null && break
  sleep 0.2
done
[ -n "$window" ] || finish "no window titled Meteorkeys appeared within 20 s"
# The title is drawn from the first frame on; give the screen a moment to settle.
sleep 1
import -window root "$shot" || finish "the screenshot failed"
xdotool mousemove 960 540 key --clearmodifiers Escape
for _ in $(seq 100); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game" 2>/dev/null && finish "the game was still running 10 s after Escape in the menu"
wait "$game"
SESSION

shot="$scratch/menu.png"
log="$scratch/game.log"
status=0
timeout 60 xvfb-run -a -s "-screen 0 1920x1080x24" \
  bash "$scratch/session.sh" "$launcher" "$shot" "$log" || status=$?
if [ "$status" -ne 0 ]; then
  cat "$log" >&2 || true
  fail "the installed game started from $elsewhere exited with status $status"
fi

# White pixels of the "Meteorkeys" title, drawn in a 128-point font from row 128 down,
# against a band of the same size lower on the screen where only stars fall.
white_pixels() {
  convert "$shot" -crop "$1" +repage -colorspace Gray -threshold 90% \
    -format '%[fx:round(mean*w*h)]' info:
}
title=$(white_pixels 800x140+560+128)
below=$(white_pixels 800x140+560+800)
[ "$title" -ge 3000 ] && [ "$title" -ge $((below * 10)) ] ||
  { cp "$shot" "$build_dir/install_test_menu.png"; \
    fail "no menu title in rows 128-268: $title white pixels there, $below in rows 800-940" \
         "(screenshot kept as install_test_menu.png in the build directory)"; }

echo "installed game: menu title with $title white pixels, Escape quit with status 0"

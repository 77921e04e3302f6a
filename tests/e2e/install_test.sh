#!/usr/bin/env bash
# Installs the game into a scratch prefix the way a package would, checks the desktop entry,
# the AppStream metainfo, the icon and the assets, then starts the installed launcher from an
# unrelated working directory under Xvfb, expects the main menu on screen and quits it with
# Escape.
# Usage: install_test.sh <path-to-built-meteorkeys> <repository-root>
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=menu_session_lib.sh
source "$(dirname "$0")/menu_session_lib.sh"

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

if ! menuSession "$launcher" "$scratch"; then
  cp "$scratch/menu.png" "$build_dir/install_test_menu.png" 2>/dev/null || true
  fail "the installed game started from $elsewhere did not show its menu and quit cleanly" \
       "(screenshot kept as install_test_menu.png in the build directory)"
fi

echo "installed game: menu title with $titlePixels white pixels, Escape quit with status 0"

#!/usr/bin/env bash
# The game is played with the keys alone, so the desktop's pointer is not drawn over its window:
# with the pointer moved over the menu it cannot be seen, and moving it, clicking and turning the
# wheel there do nothing (the menu stays, nothing is logged, and Escape still quits with status 0).
# Before the game starts, the same look sees the desktop's pointer on the same spot, so a pointer
# that is drawn is seen.
# How the pointer is seen:
# - on X11 (x11, the bare X server, the default; openbox managing the window) the X server draws
#   it, and tells through XFixes what image it draws: the probe built with the tests counts its
#   pixels that can be seen;
# - under weston (wayland), which draws the pointer into its output itself, a screenshot shows it:
#   the red arrow of the cursor theme the desktop is given, where the menu has nothing but black
#   sky and white stars, and, before the game, pixels that differ from the desktop with the
#   pointer elsewhere.
# Usage: pointer_test.sh <meteorkeys-binary> <repository-root> [x11|openbox|wayland]
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=desktop_run.sh
source "$(dirname "$0")/desktop_run.sh" 120 "$@"
if [ "$desktopName" != wayland ] &&
  { [ -z "${METEORKEYS_POINTER_PROBE:-}" ] || [ ! -x "$METEORKEYS_POINTER_PROBE" ]; }; then
  echo "FAIL: METEORKEYS_POINTER_PROBE must name the pointer probe built with the tests" >&2
  exit 1
fi

# Where the pointer is put: a patch of the menu's sky, far from its text. The pointer's image
# lies below and to the right of its tip.
spotX=1500
spotY=760
patch="32x32+$spotX+$spotY"

# How many pixels of the pointer are seen on the spot, on the desktop ($1 = desktop) or over the
# game's menu ($1 = game).
pointerPixels() {
  if [ "$desktop" != wayland ]; then
    "$METEORKEYS_POINTER_PROBE"
    return
  fi
  screenshot "$scratch/spot.rgb"
  if [ "$1" = desktop ]; then
    xdotool mousemove 100 500 >/dev/null 2>&1 || true
    sleep 0.5
    screenshot "$scratch/away.rgb"
    xdotool mousemove "$spotX" "$spotY" >/dev/null 2>&1 || true
    convert -size 1920x1080 -depth 8 "rgb:$scratch/spot.rgb" "rgb:$scratch/away.rgb" \
      -crop "$patch" +repage -compose difference -composite -colorspace gray \
      -fx 'u > 0 ? 1 : 0' -format '%[fx:int(mean*w*h+0.5)]' info:
  else
    convert -size 1920x1080 -depth 8 "rgb:$scratch/spot.rgb" -crop "$patch" +repage \
      -fx '(u.r == u.g && u.g == u.b && (u.r == 0 || u.r == 1)) ? 0 : 1' \
      -format '%[fx:int(mean*w*h+0.5)]' info:
  fi
}

# A busy compositor may take a while to draw the pointer where it went: the look is repeated,
# the pointer moved onto the spot again each time (weston's brought onto the X pointer first),
# for up to 15 seconds.
seen=0
deadline=$((SECONDS + 15))
while [ "$seen" -lt 20 ] && [ "$SECONDS" -lt "$deadline" ]; do
  [ "$desktop" != wayland ] || alignWestonPointer
  xdotool mousemove "$spotX" "$spotY" >/dev/null 2>&1 || true
  sleep 0.5
  seen=$(pointerPixels desktop)
done
if [ "$seen" -lt 20 ]; then
  fail "the desktop's pointer at ($spotX, $spotY) shows $seen pixels: the look cannot see a pointer"
  exit 1
fi

# Looks a few times, once the pointer has settled: a compositor may hide the pointer for a moment
# while a window takes it over, and a pointer drawn after that must not slip through. $1 says
# when, for a failure.
expectHidden() {
  local look seen
  sleep 1
  for look in 1 2 3; do
    seen=$(pointerPixels game)
    if [ "$seen" -gt 0 ]; then
      fail "$1, the pointer at ($spotX, $spotY) shows $seen pixels (look $look)"
      return
    fi
    sleep 0.3
  done
}

startProgram
# The pointer is moved over the window and back to the spot, as a player's hand moves it.
xdotool mousemove 10 10 >/dev/null 2>&1 || true
sleep 0.3
xdotool mousemove "$spotX" "$spotY" >/dev/null 2>&1 || true
expectHidden "over the game's menu"

# Moves, clicks of every button and the wheel, ending on the spot again.
for button in 1 2 3 4 5; do
  xdotool mousemove $((spotX - 200 * button)) $((spotY - 100 * button)) click "$button" \
    >/dev/null 2>&1 || true
done
xdotool mousemove 960 540 click 1 mousemove "$spotX" "$spotY" >/dev/null 2>&1 || true
expectHidden "after moves and clicks over the menu"
screenshot "$scratch/menu.rgb"
if [ "$(pixelAt "$scratch/menu.rgb" 779 1021)" = "38,139,210" ]; then
  fail "the mouse started a game"
fi
if [ "$(lineCount)" -ne 0 ]; then
  fail "the mouse wrote to the log: $(head -n 1 "$log")"
fi

xdotool windowfocus "$window" >/dev/null 2>&1 || true
quitFromMenu

passWith "pointer ($desktopName): seen on the desktop, hidden over the game; the mouse did nothing"

# The sourcing script sets the inputs below and reads the results.
# shellcheck shell=bash disable=SC2154,SC2034
# The desktops that the end-to-end scripts run the real game on, each inside the X server of
# xvfb-run, whose screenshots show what a player would see. Sourced (through play_lib.sh), not
# run; it is not a test of its own.
#   x11      the bare X server: nothing manages windows, so a window keeps the size and place
#            it was made at, as under xinit or startx with the game alone
#   openbox  the X server with openbox managing windows, as on an X11 desktop: a desktop
#            full-screen window takes the screen's size
#   wayland  weston, its output a window covering the X screen, with the game as its native
#            Wayland client (SDL_VIDEODRIVER=wayland, and no DISPLAY to fall back on); $2 sets
#            the output scale, 2 as on a HiDPI laptop
# Expects a scratch directory in $scratch. Sets `desktop`, `desktopScale`, the screen's pixel
# size in `screenWidth` and `screenHeight`, `gameEnvironment` (what env starts the game with:
# NAME=VALUE words, and -u NAME for a variable it must not see) and, on Wayland, `keyWindow`: weston's X window, which must hold the X focus for key
# presses to reach the game.

desktop=x11
desktopScale=1
desktopProcess=""
desktopRuntime=""
screenWidth=0
screenHeight=0
gameEnvironment=()
keyWindow=""

startDesktop() {
  desktop=$1
  desktopScale=${2:-1}
  if ! read -r screenWidth screenHeight < <(xdotool getdisplaygeometry 2>/dev/null); then
    echo "FAIL: the X server on display ${DISPLAY:-(none)} does not answer" >&2
    exit 1
  fi
  if [ "$desktop" != x11 ] && ! command -v "${desktop/wayland/weston}" >/dev/null; then
    echo "FAIL: ${desktop/wayland/weston} is not installed (make test-packages installs it)" >&2
    exit 1
  fi
  case "$desktop" in
    x11) ;;
    openbox) startOpenbox ;;
    wayland) startWeston ;;
    *)
      echo "FAIL: no desktop called \"$desktop\" (x11, openbox or wayland)" >&2
      exit 1
      ;;
  esac
}

stopDesktop() {
  if [ -n "$desktopProcess" ] && kill -0 "$desktopProcess" 2>/dev/null; then
    kill "$desktopProcess" 2>/dev/null || true
    wait "$desktopProcess" 2>/dev/null || true
  fi
  desktopProcess=""
  if [ -n "$desktopRuntime" ]; then
    rm -rf "$desktopRuntime"
  fi
  desktopRuntime=""
}

# Why the desktop did not come up: $1, and the end of the desktop's own log.
desktopFailed() {
  echo "FAIL: $1: $(tail -c 600 "$scratch/$desktop.log" 2>/dev/null)" >&2
  exit 1
}

# Until openbox manages windows, a desktop full-screen window keeps the layout's size. It sets
# _NET_SUPPORTING_WM_CHECK on the root once it has taken the root window over, so the game
# starts only when that property names a window that names itself the same way.
startOpenbox() {
  openbox >"$scratch/openbox.log" 2>&1 &
  desktopProcess=$!
  local deadline=$((SECONDS + 30)) check
  while :; do
    kill -0 "$desktopProcess" 2>/dev/null || desktopFailed "openbox ended at start-up"
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
    if [ -n "$check" ] && xprop -id "$check" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null |
      grep -q "window id # $check\$"; then
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] || desktopFailed "openbox did not take the windows over within 30 s"
    sleep 0.1
  done
}

# The mean brightness of the X screen, 0 to 1, from a small copy of it.
screenBrightness() {
  import -window root -depth 8 miff:- 2>/dev/null |
    convert - -scale 5% -colorspace gray -format '%[fx:mean]' info: 2>/dev/null || echo 0
}

# weston on its X11 backend: the output is an X window, and weston reads the keys of that window
# as a compositor reads its seat's keyboard. Its headless backend would need no X server, but it
# has no seat, and SDL 2.26 crashes inside SDL_Init on a compositor without one (a bare SDL
# program does too). The pixman renderer composites on the CPU: the test machines have no GPU,
# and weston's GL renderer would be one more llvmpipe beside the game's own, with the same
# pixels for a buffer of the output's scale and the same linear filter for one it magnifies.
startWeston() {
  # A runtime directory of this run's own, mode 0700 as weston expects (mktemp makes it so),
  # also when the tests run as root beside a session that has one.
  local runtime socket=meteorkeys-wayland deadline
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-xdg.XXXXXX")
  desktopRuntime=$runtime
  makeCursorTheme "$scratch/icons"
  # --width and --height are the output's size in points: weston's X window is that size
  # times the scale, and covers the X screen.
  XDG_RUNTIME_DIR=$runtime XCURSOR_PATH=$scratch/icons XCURSOR_THEME=meteorkeys-red \
    weston --backend=x11-backend.so --use-pixman --no-config \
    --width=$((screenWidth / desktopScale)) --height=$((screenHeight / desktopScale)) \
    --scale="$desktopScale" --socket="$socket" >"$scratch/wayland.log" 2>&1 &
  desktopProcess=$!
  deadline=$((SECONDS + 30))
  while [ ! -S "$runtime/$socket" ]; do
    kill -0 "$desktopProcess" 2>/dev/null || desktopFailed "weston ended at start-up"
    [ "$SECONDS" -lt "$deadline" ] || desktopFailed "weston made no socket within 30 s"
    sleep 0.1
  done
  keyWindow=$(timeout 30 xdotool search --sync --class '^Weston Compositor$' 2>/dev/null |
    head -n 1) || desktopFailed "weston's output window did not show within 30 s"
  local geometry
  read -r geometry _ < <(windowState "$keyWindow")
  if [ "$geometry" != "${screenWidth}x$screenHeight" ]; then
    desktopFailed "weston's output window is $geometry pixels on a ${screenWidth}x$screenHeight screen"
  fi
  xdotool windowfocus --sync "$keyWindow" >/dev/null 2>&1 || true
  # weston draws the pointer into its output, and the screenshots of its desktop show it; over
  # the game it is hidden. It waits in the bottom-left corner, where the layout has nothing but
  # stars.
  xdotool mousemove 0 $((screenHeight - 1)) >/dev/null 2>&1 || true
  # The desktop's grey background, once the shell has drawn it and faded it in: from here on
  # a dark screen is the game's.
  deadline=$((SECONDS + 60))
  until awk -v m="$(screenBrightness)" 'BEGIN { exit !(m > 0.25) }'; do
    kill -0 "$desktopProcess" 2>/dev/null || desktopFailed "weston ended at start-up"
    [ "$SECONDS" -lt "$deadline" ] || desktopFailed "weston's desktop did not show within 60 s"
    sleep 0.2
  done
  alignWestonPointer
  # Without DISPLAY the game cannot fall back to an X11 window on the same screen: a picture
  # over weston's desktop is a Wayland client's.
  gameEnvironment=(-u DISPLAY SDL_VIDEODRIVER=wayland "WAYLAND_DISPLAY=$socket"
    "XDG_RUNTIME_DIR=$runtime" "XCURSOR_PATH=$scratch/icons" XCURSOR_THEME=meteorkeys-red)
}

# An X window's size and whether it is mapped, as the X server has them: "WIDTHxHEIGHT STATE"
# (IsViewable, IsUnMapped, ...).
windowState() {
  xwininfo -id "$1" 2>/dev/null |
    awk '/Width:/ { w = $2 } /Height:/ { h = $2 } /Map State:/ { s = $3 } END { print w "x" h, s }'
}

# A cursor theme of one pure red arrow, for weston and its clients: a pointer drawn over the
# game then shows in colours the game's sky and stars never have. Without a theme on the
# machine, weston and SDL fall back on a black and white arrow, and a fresh Debian has none.
# Written as an Xcursor file: a header, one table entry, one 32 x 32 image of premultiplied
# ARGB pixels (little-endian words, as ImageMagick's BGRA bytes are).
makeCursorTheme() {
  local cursors=$1/meteorkeys-red/cursors header="" word name
  for word in 0x72756358 16 0x10000 1 0xfffd0002 32 28 36 0xfffd0002 32 1 32 32 0 0 0; do
    header+=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((word & 255)) $((word >> 8 & 255)) \
      $((word >> 16 & 255)) $((word >> 24 & 255)))
  done
  mkdir -p "$cursors"
  {
    printf '%b' "$header"
    convert -size 32x32 xc:none +antialias -fill '#ff0000' -draw 'polygon 0,0 0,22 15,15' \
      -depth 8 bgra:-
  } >"$cursors/left_ptr"
  for name in default arrow top_left_arrow; do
    ln -sf left_ptr "$cursors/$name"
  done
  # Also the theme of whoever asks for none by name, as weston's desktop does.
  ln -sfn meteorkeys-red "$1/default"
}

# weston's X11 backend moves its own pointer by how far the X pointer moved, and keeps it on its
# output: when a move slips past it (at start-up, say) the two stay apart, and weston draws its
# pointer elsewhere than xdotool put it. Pushed into two opposite corners, both stop at the same
# edges and meet. The pointer ends in the bottom-left corner.
alignWestonPointer() {
  xdotool mousemove $((screenWidth - 1)) 0 >/dev/null 2>&1 || true
  sleep 0.2
  xdotool mousemove 0 $((screenHeight - 1)) >/dev/null 2>&1 || true
  sleep 0.2
}

# Whether the game covers weston's desktop: its picture is black sky where the desktop is grey.
gameCoversDesktop() {
  awk -v m="$(screenBrightness)" 'BEGIN { exit !(m < 0.1) }'
}

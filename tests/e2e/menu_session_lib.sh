# shellcheck shell=bash
# One short session with the real game, as a player starting it would have: sourced, not run.
#
# menuSession PROGRAM WORK
#   Starts PROGRAM (the game, or a launcher that starts it) from the working directory, under an
#   Xvfb of its own with a 1920 x 1080 screen, expects the main menu's title on the screen and
#   quits the game with Escape. The caller's environment reaches the game. Returns 0 when the
#   title showed and the game ended with status 0; otherwise says why on standard error. Leaves
#   the screenshot in WORK/menu.png and what the game printed in WORK/game.log; sets `titlePixels`.

titlePixels=0

# Stops the sourcing script when a tool that menuSession runs is missing.
requireMenuSessionTools() {
  local tool
  for tool in timeout xvfb-run xdotool import convert; do
    if ! command -v "$tool" >/dev/null; then
      echo "FAIL: $tool is not installed (make test-packages installs it)" >&2
      exit 1
    fi
  done
}

menuSession() {
  local program=$1 work=$2 status=0
  cat >"$work/session.sh" <<'SESSION'
set -u
program=$1 shot=$2 log=$3
"$program" >"$log" 2>&1 &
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
# Escape in the menu quits; pressed again should the window not have taken the first.
for tick in $(seq 0 99); do
  kill -0 "$game" 2>/dev/null || break
  [ $((tick % 20)) -ne 0 ] || xdotool mousemove 960 540 key --clearmodifiers Escape
  sleep 0.1
done
kill -0 "$game" 2>/dev/null && finish "the game was still running 10 s after Escape in the menu"
wait "$game"
SESSION
  timeout 60 xvfb-run -a -s "-noreset -screen 0 1920x1080x24" \
    bash "$work/session.sh" "$program" "$work/menu.png" "$work/game.log" >"$work/session.log" 2>&1 ||
    status=$?
  if [ "$status" -ne 0 ]; then
    echo "the game started through $program ended with status $status: $(cat "$work/session.log")" \
      "$(cat "$work/game.log" 2>/dev/null)" >&2
    return 1
  fi
  # White pixels of the "Meteorkeys" title, drawn in a 128-point font from row 128 down,
  # against a band of the same size lower on the screen where only stars fall.
  local below
  titlePixels=$(menuWhitePixels "$work/menu.png" 800x140+560+128)
  below=$(menuWhitePixels "$work/menu.png" 800x140+560+800)
  if [ "$titlePixels" -lt 3000 ] || [ "$titlePixels" -lt $((below * 10)) ]; then
    echo "no menu title in rows 128-268: $titlePixels white pixels there, $below in rows 800-940" >&2
    return 1
  fi
}

menuWhitePixels() {
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 90% -format '%[fx:round(mean*w*h)]' info:
}

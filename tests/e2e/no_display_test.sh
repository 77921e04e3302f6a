#!/usr/bin/env bash
# Started where there is no display at all (a text console, SSH without X forwarding), the game
# must say so and stop at once with a failure status, rather than run unseen until killed: SDL 2
# then falls back to a video driver that draws nowhere, SDL 3 starts none. Its one line is all
# that is printed. In an X session without Wayland (su or ssh -X, without XDG_RUNTIME_DIR) the
# game starts with nothing printed about Wayland, which it does not try. And a display without
# sound is still a display: the game starts on it.
# Usage: no_display_test.sh <meteorkeys-binary> <repository-root>
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=menu_session_lib.sh
source "$(dirname "$0")/menu_session_lib.sh"

binary=$(realpath "$1")
root=$(realpath "$2")
cd "$root"

requireMenuSessionTools

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-no-display.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
errors=$scratch/errors

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# No X and no Wayland display: on a text console (a session of type tty with its runtime
# directory), and where nothing says what the session is (su, SSH); the same with the off-screen
# driver asked for by name; and with X11 asked for, which cannot start without an X server.
mkdir -m 700 "$scratch/runtime"
for entry in "a text console:" "su or SSH:" "su or SSH:offscreen" "su or SSH:x11"; do
  IFS=: read -r where driver <<<"$entry"
  label="$where, no DISPLAY, no WAYLAND_DISPLAY${driver:+, SDL_VIDEODRIVER=$driver}"
  session=(-u XDG_SESSION_TYPE -u XDG_RUNTIME_DIR)
  [ "$where" != "a text console" ] || session=(XDG_SESSION_TYPE=tty "XDG_RUNTIME_DIR=$scratch/runtime")
  start=$(date +%s%N)
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "${session[@]}" ${driver:+SDL_VIDEODRIVER=$driver} \
    timeout 10 "$binary" </dev/null >/dev/null 2>"$errors" || status=$?
  elapsed=$((($(date +%s%N) - start) / 1000000))
  line=$(tail -n 1 "$errors")

  if [ "$status" -eq 124 ]; then
    fail "$label: still running after 10 s"
  elif [ "$status" -ne 1 ]; then
    fail "$label: exit status $status"
  fi
  case "$line" in
    "meteorkeys: no display to open the window on (SDL video driver: "*) ;;
    *) fail "$label: expected the no-display message last, standard error was: $(cat "$errors")" ;;
  esac
  if [ "$(wc -l <"$errors")" -ne 1 ]; then
    fail "$label: expected our one line on standard error, not: $(cat "$errors")"
  fi
  echo "$label: status $status after $elapsed ms: $line"
done

# An X display and no Wayland one, without the runtime directory libwayland looks in: nothing
# said about the session, or a session of type x11.
for sessionType in "" x11; do
  label="an X session${sessionType:+ of type $sessionType} without XDG_RUNTIME_DIR"
  if (
    unset WAYLAND_DISPLAY XDG_RUNTIME_DIR XDG_SESSION_TYPE
    [ -z "$sessionType" ] || export XDG_SESSION_TYPE=$sessionType
    menuSession "$binary" "$scratch"
  ); then
    if grep -i 'error' "$scratch/game.log" >"$scratch/error-lines"; then
      fail "$label: the game printed: $(cat "$scratch/error-lines")"
    else
      echo "$label: the main menu showed, Escape ended the game, no error line"
    fi
  else
    fail "$label: the game did not show its menu and quit cleanly"
  fi
done

# A display, and a sound driver that cannot start: SDL_Init gives up at the sound and shuts the
# video down again, and the game must not take that for a missing display.
if SDL_AUDIODRIVER=no-such-sound menuSession "$binary" "$scratch"; then
  echo "a display without sound: the main menu showed and Escape ended the game"
else
  fail "a display without sound: the game did not show its menu and quit cleanly"
fi

[ "$failures" -eq 0 ] || exit 1
echo "no display: every case stops with a message"

#!/usr/bin/env bash
# An X request about a window that has gone must not end the game. Window managers destroy the
# frame around the game's window as they let it go, when the game leaves, and SDL 3 asks about
# that frame just after, now and then too late: Xlib's own handler then ends the program with
# status 1 and "X Error of failed request: BadWindow". A preloaded probe asks about a destroyed
# window on SDL's own connection after the first frame and as the game destroys its window; the
# game must show its menu and quit on Escape with status 0 all the same.
# Usage: vanished_window_test.sh <meteorkeys-binary> <repository-root>
# Needs METEORKEYS_VANISHED_WINDOW_PROBE (the test runner sets it).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=menu_session_lib.sh
source "$(dirname "$0")/menu_session_lib.sh"

binary=$(realpath "$1")
root=$(realpath "$2")
cd "$root"

requireMenuSessionTools
probe=${METEORKEYS_VANISHED_WINDOW_PROBE:-}
if [ -z "$probe" ] || [ ! -f "$probe" ]; then
  echo "FAIL: METEORKEYS_VANISHED_WINDOW_PROBE must name the probe built with the tests" >&2
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-vanished-window.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

if ! LD_PRELOAD=$probe menuSession "$binary" "$scratch"; then
  echo "FAIL: with two requests about a vanished window, the game did not show its menu and" \
    "quit with status 0" >&2
  exit 1
fi
asked=$(grep -c '^vanished window probe: asked about a destroyed window' "$scratch/game.log" || true)
if [ "$asked" -ne 2 ]; then
  echo "FAIL: the probe asked about a vanished window $asked times, not twice: $(grep \
    '^vanished window probe' "$scratch/game.log")" >&2
  exit 1
fi
echo "PASS: two requests about a vanished window (after the first frame, as the window was" \
  "destroyed); the menu showed and Escape ended the game with status 0"

#!/usr/bin/env bash
# Plays the real game with key presses only: starts a game, waits for asteroids, finds a
# target's word one letter at a time from the game's word list (a first letter that matches
# nothing and a wrong next letter are both ignored, and every accepted letter writes a line),
# completes it, checks the typed-word box and the HUD on a screenshot, then leaves with Escape
# to the menu and quits with Escape, expecting status 0.
# On the desktop given as $3: the bare X server (x11, the default) or weston with the game as
# its native Wayland client (wayland), on a 1920 x 1080 screen either way.
# Usage: play_test.sh <meteorkeys-binary> <repository-root> [x11|wayland]
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=desktop_run.sh
source "$(dirname "$0")/desktop_run.sh" 100 "$@"
readWords

startProgram
startGameFromMenu
# The first asteroid comes 2 seconds into the game.
sleep 2.5

typeTargetWord

# One line per accepted letter, the prefix growing to the whole word; nothing for wrong letters
# and nothing for the clearing after the word. Read while the game still runs.
if ! kill -0 "$program" 2>/dev/null; then
  fail "the game stopped while being played"
fi
actual=$(cat "$log")
wanted=$(printf '%s\n' "${expected[@]}")
if [ "$actual" != "$wanted" ]; then
  fail "log lines differ; expected:"$'\n'"$wanted"$'\n'"got:"$'\n'"$actual"
fi

shot="$scratch/play.rgb"
screenshot "$shot"
checkTypedWordBox "$shot" "during play"
white=$(hudWhitePixels "$shot")
if [ "$white" -lt 150 ]; then
  fail "only $white white pixels where the health and score should stand"
fi

# Escape clears a typed word (logging the empty word), then returns to the menu.
if [ -n "$typed" ]; then
  count=$(lineCount)
  press Escape
  line=$(newLineAfter "$count" 1000)
  if [ "$line" != "current word: " ]; then
    fail "Escape on \"$typed\" logged \"$line\" instead of the empty word"
  fi
fi
count=$(lineCount)
press Escape
sleep 0.5
screenshot "$shot"
if [ "$(pixelAt "$shot" 779 1021)" = "38,139,210" ]; then
  fail "Escape on an empty word did not leave the game view"
fi
if [ "$(lineCount)" -ne "$count" ]; then
  fail "Escape to the menu wrote to the log: $(tail -n 1 "$log")"
fi
if ! kill -0 "$program" 2>/dev/null; then
  fail "Escape in the game ended the program"
fi

quitFromMenu

passWith "played: typed \"$completed\" to the end, saw the box and the HUD ($white white pixels), quit with status 0"

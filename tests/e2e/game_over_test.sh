#!/usr/bin/env bash
# Lets the asteroids of a real game fall untouched until Earth is lost and "GAME OVER" shows,
# then checks with key presses only that letters are ignored there, that Escape returns to the
# menu, that Return starts a fresh game, and that the program quits with status 0.
# At level 1 an asteroid falls for about 11 seconds and costs 5 to 9 percent, so Earth lasts
# about three waves: roughly a minute.
# On the desktop given as $3: the bare X server (x11, the default) or weston with the game as
# its native Wayland client (wayland), on a 1920 x 1080 screen either way.
# Usage: game_over_test.sh <meteorkeys-binary> <repository-root> [x11|wayland]
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=desktop_run.sh
source "$(dirname "$0")/desktop_run.sh" 170 "$@"

# "GAME OVER" is centred on row 360 and the final score stands below it; the level announcement
# shares the first place but never the second.
overlayWhite() {
  countColour "$1" 560 320 800 80 FFFFFF
}
finalScoreWhite() {
  countColour "$1" 560 490 800 80 FFFFFF
}

startProgram
startGameFromMenu
started=$SECONDS

shot="$scratch/screen.rgb"
over=""
while [ -z "$over" ] && [ $((SECONDS - started)) -lt 120 ]; do
  sleep 3
  if ! kill -0 "$program" 2>/dev/null; then
    fail "the game stopped while asteroids were falling: $(head -c 300 "$errors")"
    exit 1
  fi
  screenshot "$shot"
  if [ "$(overlayWhite "$shot")" -gt 1000 ] && [ "$(finalScoreWhite "$shot")" -gt 500 ]; then
    over=yes
  fi
done
if [ -z "$over" ]; then
  fail "no \"GAME OVER\" with a final score within 120 seconds"
  exit 1
fi
echo "game over after $((SECONDS - started)) s"

# The frozen game view is still drawn under the overlay.
checkTypedWordBox "$shot" "after game over"
whiteAtGameOver=$(hudWhitePixels "$shot")
if [ "$whiteAtGameOver" -lt 150 ]; then
  fail "only $whiteAtGameOver white pixels where the health and score should stand after game over"
fi
# Asteroids still on their way show red word labels; letters must not reach them.
liveLabels=$(countColour "$shot" 0 0 1920 1000 DC322F)

if [ "$(lineCount)" -ne 0 ]; then
  fail "the log has lines though nothing was typed: $(head -n 3 "$log")"
fi
for letter in {a..z}; do
  press "$letter"
done
sleep 1
if [ "$(lineCount)" -ne 0 ]; then
  fail "letters typed after game over were taken: $(head -n 3 "$log")"
fi
screenshot "$shot"
if [ "$(finalScoreWhite "$shot")" -le 500 ]; then
  fail "the game-over overlay went away after letters were typed"
fi

# Escape with nothing typed returns to the menu.
press Escape
sleep 0.5
screenshot "$shot"
# The menu has no box, and nothing stands where "GAME OVER" stood (its items lie lower).
if [ "$(pixelAt "$shot" 779 1021)" = "38,139,210" ] || [ "$(overlayWhite "$shot")" -gt 100 ]; then
  fail "Escape after game over did not return to the menu"
fi
if ! kill -0 "$program" 2>/dev/null; then
  fail "Escape after game over ended the program"
  exit 1
fi

# A new game: the box and the HUD again, full health, the level announcement, no final score.
startGameFromMenu
# The picture that showed the game had started, well within the announcement's 2.5 seconds.
shot="$scratch/start.rgb"
checkTypedWordBox "$shot" "in the next game"
if [ "$(finalScoreWhite "$shot")" -gt 500 ]; then
  fail "the next game still shows the final score"
fi
if [ "$(overlayWhite "$shot")" -le 1000 ]; then
  fail "the next game does not announce its level"
fi
whiteInNewGame=$(hudWhitePixels "$shot")
if [ "$whiteInNewGame" -le "$whiteAtGameOver" ]; then
  fail "the HUD of the next game ($whiteInNewGame white pixels) is not wider than \"Earth: 0%\" ($whiteAtGameOver)"
fi

press Escape
sleep 0.5
quitFromMenu

passWith "game over shown and left; letters ignored there (red label pixels on screen: $liveLabels);" \
  "a new game started; quit with status 0"

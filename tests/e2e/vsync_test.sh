#!/usr/bin/env bash
# The game draws as fast as it can unless the player asks SDL to wait for the display with
# SDL_RENDER_VSYNC=1 (SDL reads it; the game reads no variable). In turns, the real game in its
# menu without the variable and with it: the frames it presents are counted over a few seconds
# by the preloaded present probe, and with the variable they must stay well under the rate
# measured without it in the same round, and no faster than the display's pace. Xvfb's screen
# gives no refresh rate, and SDL then paces presents as for a 60 Hz one. Each run quits from
# the menu with status 0; the last, with the variable, first plays a word to its end.
# Usage: vsync_test.sh <meteorkeys-binary> <repository-root>
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=desktop_run.sh
source "$(dirname "$0")/desktop_run.sh" 200 "$@"
readWords
if [ -z "${METEORKEYS_PRESENT_PROBE:-}" ] || [ ! -f "$METEORKEYS_PRESENT_PROBE" ]; then
  echo "FAIL: METEORKEYS_PRESENT_PROBE must name the present probe built with the tests" >&2
  exit 1
fi

# The most the paced game may present: the display's 60 Hz and a good margin. A busy machine
# only slows the game down, never speeds it up.
displayRate=60
paceLimit=90
# The highest share of the free rate that the paced one may reach.
ratioLimit=0.5
countSeconds=4
rounds=2
baseEnvironment=("${gameEnvironment[@]}")

# Starts the game with the probe counting its frames, SDL_RENDER_VSYNC=1 when $1 is yes, and
# sets `rate` to its frames a second once the probe has counted for countSeconds.
rate=""
startCounted() {
  local rateFile="$scratch/rate" frames=0 nanoseconds=0 deadline
  rm -f "$rateFile"
  # env takes its -u options before any NAME=VALUE.
  if [ "$1" = yes ]; then
    gameEnvironment=("${baseEnvironment[@]}" SDL_RENDER_VSYNC=1)
  else
    gameEnvironment=(-u SDL_RENDER_VSYNC "${baseEnvironment[@]}")
  fi
  gameEnvironment+=("LD_PRELOAD=$METEORKEYS_PRESENT_PROBE" "PRESENT_PROBE_RATE=$rateFile")
  # A new program, a new window to wait for.
  window=""
  startProgram
  # The probe starts counting two seconds after the first frame and writes once a second.
  deadline=$((SECONDS + 60))
  while [ "$nanoseconds" -lt $((countSeconds * 1000000000)) ]; do
    if ! kill -0 "$program" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      fail "the game presented no $countSeconds s of frames to count: $(head -c 300 "$errors")"
      exit 1
    fi
    sleep 0.2
    read -r frames nanoseconds _ <"$rateFile" 2>/dev/null || true
  done
  rate=$(awk -v f="$frames" -v n="$nanoseconds" 'BEGIN { printf "%.1f", f / (n / 1e9) }')
}

summary=""
for ((round = 1; round <= rounds; round++)); do
  startCounted no
  free=$rate
  quitFromMenu
  startCounted yes
  paced=$rate
  ratio=$(awk -v p="$paced" -v f="$free" 'BEGIN { printf "%.3f", p / f }')
  echo "round $round: $free frames a second without SDL_RENDER_VSYNC, $paced with it: $ratio"
  if ! awk -v r="$ratio" -v l="$ratioLimit" 'BEGIN { exit !(r < l) }'; then
    fail "round $round: with SDL_RENDER_VSYNC=1 the game presented $paced frames a second," \
      "$ratio of the $free it presented without it (at most $ratioLimit)"
  fi
  if ! awk -v p="$paced" -v l="$paceLimit" 'BEGIN { exit !(p <= l) }'; then
    fail "round $round: with SDL_RENDER_VSYNC=1 the game presented $paced frames a second," \
      "faster than a display of $displayRate Hz (at most $paceLimit)"
  fi
  summary+=" $free against $paced ($ratio);"
  if [ "$round" -lt "$rounds" ]; then
    quitFromMenu
  fi
done

# Paced, it still plays: a word typed to its end, one line a letter, then back to the menu.
startGameFromMenu
# The first asteroid comes 2 seconds into the game.
sleep 2.5
typeTargetWord
actual=$(cat "$log")
wanted=$(printf '%s\n' "${expected[@]}")
[ "$actual" = "$wanted" ] ||
  fail "with SDL_RENDER_VSYNC=1 the log lines differ; expected:"$'\n'"$wanted"$'\n'"got:"$'\n'"$actual"
press Escape
if [ -n "$typed" ]; then
  sleep 0.5
  press Escape
fi
sleep 0.5
screenshot "$scratch/menu.rgb"
[ "$(pixelAt "$scratch/menu.rgb" 779 1021)" != "38,139,210" ] ||
  fail "with SDL_RENDER_VSYNC=1 Escape did not leave the game for the menu"
quitFromMenu

passWith "frames a second without and with SDL_RENDER_VSYNC=1:${summary%;}; paced, typed" \
  "\"$completed\" to its end and quit with status 0"

# The sourcing script sets the inputs below and reads the results.
# shellcheck shell=bash disable=SC2154,SC2034
# Shared by the scripts that look at the game on screens of other sizes than 1920 x 1080: runs
# the real program under the X server of xvfb-run with openbox managing its window, as on a
# desktop, takes screenshots of the menu and of the first seconds of a game, and has the
# screen reader built with the tests read each one. Sourced, not run; it is not a test of its
# own.
# Expects: $binary, $root, and a scratch directory in $scratch.
# Leaves in $scratch: menu1.png ... and game1.png ..., each with what the reader saw beside it
# (menu1.txt ...), and the lists `menuShots` and `gameShots` of their names.

# shellcheck source-path=SCRIPTDIR source=play_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/play_lib.sh"

font="$root/resources/font/Share-TechMono.ttf"
menuShots=()
gameShots=()
windowManager=""
quitStatus=""

# A desktop full-screen window is sized by the window manager: without one the window keeps
# the layout's 1920 x 1080 whatever the screen.
startWindowManager() {
  openbox >"$scratch/openbox.log" 2>&1 &
  windowManager=$!
  sleep 1.5
  if ! kill -0 "$windowManager" 2>/dev/null; then
    echo "FAIL: openbox did not start: $(head -c 300 "$scratch/openbox.log")" >&2
    exit 1
  fi
}

stopWindowManager() {
  if [ -n "$windowManager" ] && kill -0 "$windowManager" 2>/dev/null; then
    kill "$windowManager" 2>/dev/null || true
    wait "$windowManager" 2>/dev/null || true
  fi
  windowManager=""
}

# The whole screen into $scratch/$1.png. A large screen takes seconds on a loaded machine.
shoot() {
  timeout 60 import -window root -depth 8 "PNG24:$scratch/$1.png" ||
    { fail "the screenshot $1 could not be taken"; return 1; }
}

# What the screen reader sees in $scratch/$1.png, into $scratch/$1.txt.
readShot() {
  timeout 60 "$METEORKEYS_READ_SCREEN" --font "$font" "$scratch/$1.png" >"$scratch/$1.txt" ||
    { fail "the screen reader could not read $1.png"; return 1; }
}

# The first value of the line starting with key $2 in what the reader saw in shot $1.
seen() {
  awk -v key="$2" '$1 == key { print $2; exit }' "$scratch/$1.txt"
}

# The frame count of kind $2 in shot $1.
framesIn() {
  awk -v kind="$2" '$1 == "frames" && $2 == kind { print $3; exit }' "$scratch/$1.txt"
}

# Presses first letters of the game's words, the most common first, until one writes a line,
# so that an asteroid is targeted and its label changes colour. Prints the letter that took,
# nothing when none did.
targetAnAsteroid() {
  local letter count line
  for letter in $(printf '%s\n' "${words[@]}" | cut -c1 | sort | uniq -c | sort -k1,1nr -k2 |
    awk '{ print $2 }'); do
    count=$(lineCount)
    press "$letter"
    # A large screen on a software renderer draws a few frames a second.
    line=$(newLineAfter "$count" 500)
    if [ -n "$line" ]; then
      echo "$letter"
      return 0
    fi
  done
}

# Runs the game on the current display: $1 menu screenshots, then Return for a game whose
# first $2 seconds are shot as often as the machine allows, with an asteroid targeted three
# seconds in, then Escape until the program ends. The screenshots are read once the game is
# over, so that the reader takes no time from the game. Sets `targetLetter` (the letter that
# targeted an asteroid) and `quitStatus` (the exit status, or "hang"). Returns non-zero after a
# failure that leaves nothing to look at.
targetLetter=""
captureScreens() {
  local menuCount=$1 gameSeconds=$2 deadline i started shot elapsed targeting=""
  readWords
  startWindowManager
  startProgram

  # The first frames take a while to reach the screen of a busy machine.
  deadline=$((SECONDS + 60))
  while :; do
    if ! shoot menu0 || ! readShot menu0; then return 1; fi
    [ "$(seen menu0 stars)" -eq 0 ] || break
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "the menu showed no star within 60 s"
      return 1
    fi
    sleep 0.5
  done
  for ((i = 1; i <= menuCount; i++)); do
    sleep 0.3
    shoot "menu$i" || return 1
    menuShots+=("menu$i")
  done

  # Return on "New Game" until the typed-word box shows; the last press started the game.
  deadline=$((SECONDS + 60))
  while :; do
    press Return
    started=$(date +%s%N)
    sleep 0.5
    if ! shoot game0 || ! readShot game0; then return 1; fi
    [ "$(framesIn game0 box)" -eq 0 ] || break
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "Return on \"New Game\" showed no typed-word box within 60 s"
      return 1
    fi
    xdotool windowfocus "$window" >/dev/null 2>&1 || true
  done
  gameShots+=(game0)

  # The first asteroid comes two seconds into the game and its label shows soon after.
  i=1
  while :; do
    elapsed=$((($(date +%s%N) - started) / 1000000))
    [ "$elapsed" -lt $((gameSeconds * 1000)) ] || break
    # The key presses take a few seconds; the screenshots go on meanwhile.
    if [ -z "$targeting" ] && [ "$elapsed" -ge 3000 ]; then
      targetAnAsteroid >"$scratch/target.letter" &
      targeting=$!
    fi
    shot="game$i"
    shoot "$shot" || return 1
    gameShots+=("$shot")
    i=$((i + 1))
    sleep 0.2
  done

  if [ -n "$targeting" ]; then
    wait "$targeting" || true
    targetLetter=$(cat "$scratch/target.letter")
  fi
  [ -n "$targetLetter" ] || fail "no first letter of the game's words targeted an asteroid"

  # The first Escape lets go of the typed letter, the next leaves for the menu, the last quits.
  press Escape
  sleep 0.5
  press Escape
  sleep 0.5
  press Escape
  waitForExit 30
  quitStatus=$status
  stopWindowManager

  for shot in "${menuShots[@]}" "${gameShots[@]:1}"; do
    readShot "$shot" || return 1
  done
}

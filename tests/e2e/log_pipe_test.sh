#!/usr/bin/env bash
# A reader of the log that leaves must not end the game. The real game's standard output goes
# into `head -n 1`, which exits after the line of the first typed letter; every Backspace, letter
# and Escape after that writes its line into a pipe nobody reads. The game must go on taking
# those keys (seen in the typed-word box), keep its window, and still quit from the menu with
# status 0. A write to a pipe without a reader raises SIGPIPE, whose default action ends the
# process with status 141: that is the failure this looks for.
# Usage: log_pipe_test.sh <meteorkeys-binary> <repository-root>
set -euo pipefail

binary=$(realpath "$1")
root=$(realpath "$2")

if [ -z "${METEORKEYS_LOG_PIPE_INNER:-}" ]; then
  export METEORKEYS_LOG_PIPE_INNER=1
  exec timeout 240 xvfb-run -a -s "-noreset -screen 0 1920x1080x24" bash "$0" "$binary" "$root"
fi

scratch=$(mktemp -d)
# shellcheck source-path=SCRIPTDIR source=play_lib.sh
source "$(dirname "$0")/play_lib.sh"
reader=""
stopReader() {
  if [ -n "$reader" ] && kill -0 "$reader" 2>/dev/null; then
    kill "$reader" 2>/dev/null || true
    wait "$reader" 2>/dev/null || true
  fi
  reader=""
}
trap 'stopProgram; stopReader; rm -rf "$scratch"' EXIT
readWords

# Stops the test when the game has ended on its own, with its exit status.
requireRunning() {
  if kill -0 "$program" 2>/dev/null; then
    return 0
  fi
  local ended=0
  wait "$program" || ended=$?
  program=""
  if [ "$ended" -eq 141 ]; then
    ended="141 (killed by SIGPIPE)"
  fi
  fail "the game ended $1, with status $ended: $(head -c 300 "$errors")"
  exit 1
}

requireWindow() {
  requireRunning "$1"
  if [ -z "$(xdotool search --pid "$program" --name '^Meteorkeys$' 2>/dev/null | head -n 1)" ]; then
    fail "the game's window is gone $1"
    exit 1
  fi
}

# Pixels inside the typed-word box, (780, 1022, 360, 47), that are not its background: the typed
# word and the underscore after it. The same word always gives the same count.
typedInk() {
  echo $((360 * 47 - $(countColour "$1" 780 1022 360 47 002B36)))
}

# Takes screenshots for up to $3 seconds until the game view shows with `[ ink $1 $2 ]` true
# (say -gt 500); leaves the last count in `ink`. False on the deadline or when the game ended.
shot="$scratch/screen.rgb"
ink=0
waitForInk() {
  local deadline=$((SECONDS + $3))
  while kill -0 "$program" 2>/dev/null; do
    screenshot "$shot"
    ink=$(typedInk "$shot")
    if [ "$(pixelAt "$shot" 779 1021)" = "38,139,210" ] && test "$ink" "$1" "$2"; then
      return 0
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      return 1
    fi
    sleep 0.1
  done
  return 1
}

# The game writes into a fifo that head reads: the game's own exit status stays ours to wait for.
pipe="$scratch/pipe"
mkfifo "$pipe"
head -n 1 <"$pipe" >"$scratch/head" &
reader=$!
startProgram "$pipe"
startGameFromMenu
# The picture that showed the game had started: nothing typed yet, only the underscore.
emptyInk=$(typedInk "$scratch/start.rgb")
# The first asteroid comes 2 seconds into the game.
sleep 2.5

# Picking a target: every first letter of the list in turn until head has its line.
deadline=$((SECONDS + 30))
while [ ! -s "$scratch/head" ] && [ "$SECONDS" -lt "$deadline" ]; do
  for letter in $(nextLetters ""); do
    press "$letter"
    waited=$(($(date +%s%N) / 1000000 + 1000))
    while [ ! -s "$scratch/head" ] && [ "$(($(date +%s%N) / 1000000))" -lt "$waited" ]; do
      sleep 0.05
    done
    [ -s "$scratch/head" ] && break
  done
  requireRunning "while a target was being picked"
done
first=$(cat "$scratch/head")
if [[ ! "$first" =~ ^current\ word:\ [a-z]$ ]]; then
  fail "head read \"$first\" instead of the first typed letter"
  exit 1
fi
deadline=$((SECONDS + 10))
while kill -0 "$reader" 2>/dev/null; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    fail "head -n 1 still runs 10 s after its line"
    exit 1
  fi
  sleep 0.1
done
wait "$reader" || true
reader=""
echo "head read \"$first\" and exited; nobody reads the log from here on"

# A letter or two typed while head was reading may have extended the word; Backspace takes them
# all back, one line each, into the pipe without a reader.
if ! waitForInk -gt "$emptyInk" 10; then
  requireRunning "before anything was written after head exited"
  fail "the typed-word box does not show the picked letter"
  exit 1
fi
backspaces=0
while [ "$ink" -ne "$emptyInk" ]; do
  before=$ink
  press BackSpace
  backspaces=$((backspaces + 1))
  if ! waitForInk -lt "$before" 10; then
    requireRunning "after Backspace number $backspaces was logged to the closed pipe"
    fail "Backspace number $backspaces did not shorten the typed word"
    exit 1
  fi
  if [ "$backspaces" -gt 20 ]; then
    fail "20 Backspaces did not empty the typed word"
    exit 1
  fi
done
requireWindow "after $backspaces Backspace(s) were logged to the closed pipe"

# A new first letter: the same one while its asteroid is still up, else any other.
retyped=""
deadline=$((SECONDS + 30))
while [ -z "$retyped" ] && [ "$SECONDS" -lt "$deadline" ]; do
  for letter in "${first: -1}" $(nextLetters ""); do
    press "$letter"
    if waitForInk -gt "$emptyInk" 2; then
      retyped=$letter
      break
    fi
    requireRunning "after a letter was typed with nobody reading the log"
  done
done
if [ -z "$retyped" ]; then
  fail "no letter picked a target again after head exited"
  exit 1
fi
requireWindow "after a letter was logged to the closed pipe"

# Escape clears the word, logging the empty word, and the game view stays.
press Escape
if ! waitForInk -eq "$emptyInk" 10; then
  requireRunning "after Escape logged the empty word to the closed pipe"
  fail "Escape did not clear the typed word"
  exit 1
fi

# Escape on the empty word returns to the menu, which has no box.
press Escape
deadline=$((SECONDS + 10))
while :; do
  screenshot "$shot"
  [ "$(pixelAt "$shot" 779 1021)" != "38,139,210" ] && break
  if [ "$SECONDS" -ge "$deadline" ]; then
    fail "Escape on an empty word did not return to the menu"
    exit 1
  fi
  sleep 0.2
done
requireWindow "in the menu after the log's reader had gone"

quitFromMenu 20

passWith "after head exited: $backspaces Backspace(s), the letter $retyped and Escape logged to" \
  "the closed pipe; the game kept its window and quit from the menu with status 0"

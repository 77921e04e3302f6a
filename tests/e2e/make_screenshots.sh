#!/usr/bin/env bash
# Makes the pictures of the game that the README and the AppStream metainfo show, from the real
# program under Xvfb at 1920 x 1080, driven by key presses only:
#   menu.png       the main menu;
#   in-play.png    a game in play: labelled asteroids, one targeted with its word half typed in
#                  the box, and the burst of another one that has just been typed to the end;
#   typing.gif     a word typed letter by letter until its asteroid bursts, at 1280 x 720;
#   game-over.png  "GAME OVER" with a final score above zero.
# The words on the asteroids are found the way a player would, by typing and reading the game's
# "current word: ..." log. The pictures are made in a scratch directory and checked by
# check_screenshots.sh; only then are they copied into the output directory, so a failed run
# leaves the pictures there alone.
# Usage: make_screenshots.sh <meteorkeys-binary> <repository-root> <output-directory>
set -euo pipefail

binary=$(realpath "$1")
root=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

if [ -z "${METEORKEYS_SHOTS_STAGE:-}" ]; then
  out=$(realpath -m "$3")
  for tool in xvfb-run xdotool import convert identify timeout; do
    command -v "$tool" >/dev/null || {
      echo "FAIL: $tool is not installed (make test-packages installs it)" >&2
      exit 1
    }
  done
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  mkdir "$stage/fb" "$stage/pictures"
  export METEORKEYS_SHOTS_STAGE=$stage
  # -fbdir keeps the screen in a memory-mapped file: copying that file is quick enough to take
  # the frames of an animation, which asking the server for an image each time is not. No key
  # repeats: on a busy machine xdotool may hold a key longer than the repeat delay, and a second
  # Escape leaves the game.
  timeout 900 xvfb-run -a -s "-noreset -screen 0 1920x1080x24 -r -ardelay 30000 -fbdir $stage/fb" \
    bash "$0" "$binary" "$root" "$stage/pictures"
  bash "$here/check_screenshots.sh" "$stage/pictures"
  mkdir -p "$out"
  cp "$stage/pictures"/* "$out/"
  echo "pictures written to $out"
  exit 0
fi

pictures=$3
screenFile=$METEORKEYS_SHOTS_STAGE/fb/Xvfb_screen0
scratch=$(mktemp -d)
# shellcheck source-path=SCRIPTDIR source=play_lib.sh
source "$here/play_lib.sh"
readWords
# METEORKEYS_SHOTS_KEEP names a directory that receives the game's log and the last screenshot.
keepScratch() {
  if [ -n "${METEORKEYS_SHOTS_KEEP:-}" ]; then
    mkdir -p "$METEORKEYS_SHOTS_KEEP"
    cp -r "$scratch"/. "$METEORKEYS_SHOTS_KEEP/"
  fi
}
trap 'stopProgram; keepScratch; rm -rf "$scratch"' EXIT

# Milliseconds to wait for the line a key press may write, and milliseconds of silence after
# which every answer to the keys pressed so far is in. A late answer shows up as a line other
# than expected; the word is then tried again.
answerTime=800
quietTime=250

# First letter -> the word of the live asteroid that this letter picks as the target, the screen
# row where its label stood when it was learned, and the time then, in milliseconds.
declare -A known=() knownRow=() knownTime=()
# First letter -> until when (milliseconds) not to try it again: its asteroid's word could not be
# told apart without completing it.
declare -A unknownUntil=()

nowMs() {
  clock
  echo "$now"
}

# The screen file is an XWD image: a header and a colour map, whose sizes its big-endian header
# gives, then rows of 1920 pixels of four bytes, blue, green, red and one unused.
screenPixelsStart=""
screenPixels() {
  local header colours
  header=$(od -An -tu4 --endian=big -N 4 "$screenFile" | tr -d ' ')
  colours=$(od -An -tu4 --endian=big -j 76 -N 4 "$screenFile" | tr -d ' ')
  screenPixelsStart=$((header + colours * 12))
}

# A pattern for two neighbouring pixels of the colour RRGGBB in the screen file; a single pixel
# could be matched across the unused byte of its neighbours.
screenPattern() {
  local hex=$1
  echo "(?s)\\x${hex:4:2}\\x${hex:2:2}\\x${hex:0:2}.\\x${hex:4:2}\\x${hex:2:2}\\x${hex:0:2}"
}

# Whether a copy $1 of the screen file shows the colour RRGGBB $2.
copyShows() {
  LC_ALL=C grep -qaP "$(screenPattern "$2")" "$1"
}

# The first screen row that shows the colour RRGGBB, or nothing.
screenFirstRow() {
  local offset
  [ -n "$screenPixelsStart" ] || screenPixels
  offset=$(LC_ALL=C grep -obaP -m 1 "$(screenPattern "$1")" "$screenFile" | head -n 1 | cut -d: -f1)
  if [ -n "$offset" ]; then
    echo $(((offset - screenPixelsStart) / 4 / 1920))
  fi
}

# Where the label of the asteroid learned with letter $1 stands now, supposing it falls at most
# 0.12 pixels a millisecond, a little faster than the first levels' asteroids.
rowNow() {
  echo $((knownRow[$1] + ($(nowMs) - knownTime[$1]) * 12 / 100))
}

# The log is read as it grows through one descriptor, without starting a process per look: on a
# busy machine starting one can take longer than a burst lasts. `logged` holds the typed word of
# the last line read. After a completed word that is the whole word, though the game then holds
# an empty typed word: completing logs no line for the clearing.
logReader="" logged="" lastLine="" pendingLine=""
openLog() {
  exec {logReader}<"$log"
}

# Reads the lines that have come; fails when no whole line came.
readLog() {
  local line came=1
  while :; do
    if IFS= read -r -u "$logReader" line; then
      # A line still being written was kept and is completed now.
      line=$pendingLine$line
      pendingLine=""
      lastLine=$line
      logged=${line#current word: }
      came=0
    else
      pendingLine+=$line
      return "$came"
    fi
  done
}

# Sets `now` to the clock in milliseconds, without starting a process.
clock() {
  now=${EPOCHREALTIME/./}
  now=$((now / 1000))
}

# Waits $1 seconds without starting a process: a read that nothing ever answers.
exec {neverAnswered}<> <(:)
pause() {
  read -r -t "$1" -u "$neverAnswered" _ || true
}

# Reads the log until it has been quiet for a while, or for $1 milliseconds.
settle() {
  local quiet=${1:-$quietTime} quietUntil
  clock
  quietUntil=$((now + quiet))
  while clock && [ "$now" -lt "$quietUntil" ]; do
    if readLog; then
      quietUntil=$((now + quiet))
    fi
    pause 0.02
  done
}

# Waits up to $1 milliseconds for a line, then until the log is quiet; fails when none came.
answers() {
  local deadline
  clock
  deadline=$((now + $1))
  until readLog; do
    clock
    [ "$now" -lt "$deadline" ] || return 1
    pause 0.02
  done
  settle
}

# Reads on until the line "current word: $1" comes, for up to $2 seconds, without pausing: it is
# logged while the frame that shows it is being drawn.
awaitLogged() {
  local deadline=$((SECONDS + $2))
  while [ "$SECONDS" -lt "$deadline" ]; do
    readLog || continue
    [ "$lastLine" != "current word: $1" ] || return 0
  done
  return 1
}

# Brings the game back to an empty typed word and no target when an answer came late or other
# than expected. Escape only with an unfinished word typed: with none it leaves for the menu.
resync() {
  settle 1000
  if [ -n "$logged" ] && ! isWord "$logged"; then
    press Escape
    answers 5000 || true
  fi
}

# Presses Escape on an unfinished typed word, which drops the target again (its label turns back
# red).
dropTarget() {
  press Escape
  # It always answers; a second Escape before the answer would leave for the menu.
  if ! answers 5000 || [ -n "$logged" ]; then
    resync
  fi
}

# Keys that tell apart the words a target may carry once the prefix $1 is typed. The game takes
# a letter only when it is the next one of the target's word, so pressed in one go these keys
# leave each word of the game that begins with the prefix at its own typed word, and complete
# none. Words that cannot be told apart without completing one ("fast" and "faster") stay
# together. Prints the keys, one a line.
tellApartKeys() {
  local prefix=$1 word i j letter safe group done=" " chosen
  local -a candidates=() progress=()
  for word in "${words[@]}"; do
    if [ "${#word}" -gt "${#prefix}" ] && [ "${word:0:${#prefix}}" = "$prefix" ]; then
      candidates+=("$word")
      progress+=("${#prefix}")
    fi
  done
  while :; do
    chosen=""
    for i in "${!candidates[@]}"; do
      group=${candidates[i]:0:${progress[i]}}
      [[ $done != *" $group "* ]] || continue
      for j in "${!candidates[@]}"; do
        [ "$j" -ne "$i" ] && [ "${candidates[j]:0:${progress[j]}}" = "$group" ] || continue
        # Two words still at the same typed word: a letter of either moves them on, unless it
        # would complete some word.
        for letter in "${candidates[i]:${progress[i]}:1}" "${candidates[j]:${progress[j]}:1}"; do
          safe=yes
          for word in "${!candidates[@]}"; do
            if [ "${candidates[word]:${progress[word]}:1}" = "$letter" ] &&
              [ $((progress[word] + 1)) -eq "${#candidates[word]}" ]; then
              safe=""
            fi
          done
          if [ -n "$safe" ]; then
            chosen=$letter
            break 3
          fi
        done
      done
      done+="$group "
    done
    [ -n "$chosen" ] || break
    echo "$chosen"
    for i in "${!candidates[@]}"; do
      if [ "${candidates[i]:${progress[i]}:1}" = "$chosen" ]; then
        progress[i]=$((progress[i] + 1))
      fi
    done
  done
}

# The word of the game that the keys $2... leave at the typed word $3 when typed from the
# prefix $1, if exactly one does so.
wordLeftAt() {
  local prefix=$1 typed=$3 keys word key at found="" count=0
  keys=$2
  for word in "${words[@]}"; do
    [ "${#word}" -gt "${#prefix}" ] && [ "${word:0:${#prefix}}" = "$prefix" ] || continue
    at=${#prefix}
    for key in $keys; do
      if [ "${word:at:1}" = "$key" ]; then
        at=$((at + 1))
      fi
    done
    if [ "${word:0:at}" = "$typed" ] && [ "$at" -lt "${#word}" ]; then
      found=$word
      count=$((count + 1))
    fi
  done
  [ "$count" -eq 1 ] && echo "$found"
}

# Finds the word of the asteroid that one of the first letters $@ picks, without destroying it,
# and drops the target again; records it with where its label stands in `known`. Fails when no
# letter picks anything or the word stays unknown.
learnWord() {
  local prefix typed keys word letter row
  readLog || true
  # One call for all letters, in alphabetical order: the first letter that matches picks its
  # target, and a later one may extend the word, but no word of the game goes on in rising
  # order through first letters only, so none can be completed here.
  xdotool key --delay 5 "$@" >/dev/null 2>&1 || true
  answers 1000 || return 1
  prefix=$logged
  if [ -z "$prefix" ] || isWord "$prefix"; then
    resync
    return 1
  fi
  keys=$(tellApartKeys "$prefix")
  if [ -n "$keys" ]; then
    # shellcheck disable=SC2086
    xdotool key --delay 5 $keys >/dev/null 2>&1 || true
    answers "$answerTime" || true
  fi
  typed=$logged
  word=$(wordLeftAt "$prefix" "$keys" "$typed" || true)
  letter=${prefix:0:1}
  if [ -n "$word" ]; then
    known[$letter]=$word
    # The targeted label is the only green on screen; above the top edge it is not seen yet.
    row=$(screenFirstRow 859900)
    knownRow[$letter]=${row:--30}
    knownTime[$letter]=$(nowMs)
  else
    unknownUntil[$letter]=$(($(nowMs) + 8000))
  fi
  if [ -n "$typed" ] && ! isWord "$typed"; then
    dropTarget
  else
    resync
  fi
  [ -n "$word" ]
}

# Learns one more word, of an asteroid whose first letter no known word has; forgets first the
# words whose asteroids will soon have left the screen. Fails when no new word was learned.
learnAnotherWord() {
  local letter row letters=()
  for letter in "${!known[@]}"; do
    row=$(rowNow "$letter")
    if [ "$row" -gt 900 ]; then
      forgetWord "${known[$letter]}"
      # Until the asteroid has fallen off even at the first level's speed, this letter would
      # pick it again rather than a newer one.
      unknownUntil[$letter]=$(($(nowMs) + (1250 - row) * 10))
    fi
  done
  for letter in $(nextLetters ""); do
    if [ -z "${known[$letter]:-}" ] && [ "${unknownUntil[$letter]:-0}" -lt "$(nowMs)" ]; then
      letters+=("$letter")
    fi
  done
  if learnWord "${letters[@]}"; then
    for letter in "${!known[@]}"; do
      echo "  ${known[$letter]}: label near row $(rowNow "$letter")"
    done
    return 0
  fi
  return 1
}

forgetWord() {
  local letter=${1:0:1}
  unset "known[$letter]" "knownRow[$letter]" "knownTime[$letter]"
}

# Holds the game still for the screenshot $1: the screen keeps the frame drawn last. The game's
# clock goes on meanwhile, so its next frame makes up for the time at once.
screenshotHeld() {
  kill -STOP "$program"
  screenshot "$1"
  kill -CONT "$program"
}

# The keys that type a word, one argument per letter.
keysOf() {
  echo "$1" | fold -w 1
}

# Explosion squares on a screenshot: the pale yellow belongs to bursts only, the orange also to
# the ship's exhaust, which stays below row 880.
explosionPixels() {
  echo $(($(countColour "$1" 0 0 1920 1080 FFFF9B) + $(countColour "$1" 0 0 1920 880 FFA028)))
}

savePicture() {
  convert -size 1920x1080 -depth 8 "rgb:$1" "$pictures/$2"
}

# Whether the game-over screen is up: "GAME OVER" and a final score below it.
gameIsOver() {
  screenshot "$shot"
  [ "$(countColour "$shot" 560 320 800 80 FFFFFF)" -gt 1000 ] &&
    [ "$(countColour "$shot" 560 490 800 80 FFFFFF)" -gt 500 ]
}

# A game may be lost before the pictures of play are taken, on a busy machine. Its game-over
# picture is kept if a word was typed to the end in it; then a new game begins.
scored=""
newGameIfOver() {
  if ! kill -0 "$program" 2>/dev/null; then
    waitForExit 1
    fail "the game ended by itself with status $status: $(tail -c 300 "$errors")"
    exit 1
  fi
  gameIsOver || return 0
  if [ -n "$scored" ] && [ ! -e "$pictures/game-over.png" ]; then
    savePicture "$shot" game-over.png
    echo "game over: taken"
  fi
  echo "the game is over before the pictures of play are taken: a new game"
  resync
  # One Escape only: a second one in the menu would end the program.
  press Escape
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    sleep 1
    screenshot "$shot"
    [ "$(pixelAt "$shot" 779 1021)" = "38,139,210" ] || break
  done
  known=() knownRow=() knownTime=() unknownUntil=()
  scored=""
  startGameFromMenu
  sleep 5
}

startProgram
openLog

# The menu, once its title is drawn (the first frames of a busy machine take a while).
shot="$scratch/screen.rgb"
deadline=$((SECONDS + 30))
while :; do
  screenshot "$shot"
  [ "$(countColour "$shot" 0 120 1920 250 FFFFFF)" -lt 500 ] || break
  if [ "$SECONDS" -ge "$deadline" ]; then
    fail "the menu's title did not show within 30 seconds"
    exit 1
  fi
  sleep 0.5
done
savePicture "$shot" menu.png
echo "menu: done"

startGameFromMenu
# The level announcement goes after 2.5 seconds; by 7 seconds three asteroids have come.
sleep 7

# The animation first, while Earth is whole and the game far from over: screen copies while one
# word is typed at a player's pace and bursts. The frames are timed by the clock, not by a fixed
# rate, since copies take longer on a busy machine.
frames="$scratch/frames"
made=""
for attempt in $(seq 1 30); do
  # Typing takes a few seconds: a word high enough on screen to burst before it leaves.
  word=""
  for letter in "${!known[@]}"; do
    row=$(rowNow "$letter")
    if [ "$row" -ge 0 ] && [ "$row" -le 450 ]; then
      word=${known[$letter]}
    fi
  done
  if [ -z "$word" ]; then
    if ! learnAnotherWord; then
      newGameIfOver
      sleep 0.5
    fi
    continue
  fi
  forgetWord "$word"
  rm -rf "$frames"
  mkdir "$frames"
  (
    index=0
    while [ ! -e "$frames/stop" ]; do
      printf -v name '%s/%04d' "$frames" "$index"
      cp "$screenFile" "$name.xwd"
      echo "${EPOCHREALTIME/./}" >"$name.time"
      index=$((index + 1))
      pause 0.05
    done
  ) &
  copier=$!
  pause 0.6
  readLog || true
  # shellcheck disable=SC2046
  xdotool key --delay 180 $(keysOf "$word") >/dev/null 2>&1 || true
  # Copies come too seldom on a busy machine to meet a burst by chance: the game is held still
  # on the first frame of it, for about as long as it would last.
  if awaitLogged "$word" 5; then
    pause 0.03
    kill -STOP "$program"
    pause 0.3
    kill -CONT "$program"
  fi
  pause 1.2
  touch "$frames/stop"
  wait "$copier"
  # The burst must be on at least one frame.
  burstFrames=0
  for frame in "$frames"/*.xwd; do
    if copyShows "$frame" FFFF9B; then
      burstFrames=$((burstFrames + 1))
    fi
  done
  echo "animation: typed \"$word\", $(find "$frames" -name '*.xwd' | wc -l) frames," \
    "the burst on $burstFrames"
  if [ "$burstFrames" -gt 0 ]; then
    made=yes
    scored=yes
    break
  fi
  resync
done
if [ -z "$made" ]; then
  fail "no animation showed a burst after $attempt attempts"
  exit 1
fi

# Two thirds of the size keep the animation small and the words readable; each frame stays on
# screen until the next was copied.
arguments=()
previous=""
for frame in "$frames"/*.xwd; do
  convert "xwd:$frame" -resize 1280x720 "${frame%.xwd}.png"
  time=$(cat "${frame%.xwd}.time")
  if [ -n "$previous" ]; then
    arguments+=(-delay "$(((time - previousTime + 5000) / 10000))" "$previous")
  fi
  previous=${frame%.xwd}.png
  previousTime=$time
done
arguments+=(-delay 100 "$previous")
convert -loop 0 "${arguments[@]}" -layers Optimize "$pictures/typing.gif"
echo "animation: $(identify "$pictures/typing.gif" | wc -l) frames, $(stat -c %s "$pictures/typing.gif") bytes"

# In play: one word typed to the end and the next one half typed in a single call, so that the
# burst of the first is on screen while the second shows as the target. The program is stopped
# for the screenshot: the burst lasts only a quarter of a second and the picture stays as the
# last frame left it. A frame that missed it is tried again with other asteroids.
taken=""
for attempt in $(seq 1 30); do
  if ! learnAnotherWord; then
    newGameIfOver
    sleep 0.5
    continue
  fi
  # The burst well inside the screen, the half-typed target still on it when the picture is taken.
  burst="" target=""
  for letter in "${!known[@]}"; do
    word=${known[$letter]}
    row=$(rowNow "$letter")
    if [ "$row" -ge 20 ] && [ "$row" -le 880 ] && { [ -z "$burst" ] || [ "${#word}" -lt "${#burst}" ]; }; then
      burst=$word
    fi
  done
  for letter in "${!known[@]}"; do
    word=${known[$letter]}
    row=$(rowNow "$letter")
    if [ "$word" != "$burst" ] && [ "$row" -ge 0 ] && [ "$row" -le 940 ] &&
      { [ -z "$target" ] || [ "${#word}" -gt "${#target}" ]; }; then
      target=$word
    fi
  done
  [ -n "$burst" ] && [ -n "$target" ] || continue
  forgetWord "$burst"
  half=${target:0:$(((${#target} + 1) / 2))}
  readLog || true
  # shellcheck disable=SC2046
  xdotool key --delay 0 $(keysOf "$burst") $(keysOf "$half") >/dev/null 2>&1 || true
  # The half word is logged while the frame that shows it, and the burst, is being drawn.
  if awaitLogged "$half" 5; then
    # A few frames later the burst has spread a little.
    pause 0.08
    screenshotHeld "$shot"
    explosion=$(explosionPixels "$shot")
    targeted=$(countColour "$shot" 0 0 1920 1000 859900)
    echo "typed \"$burst\" and \"$half\" of \"$target\": $explosion burst pixels," \
      "$targeted targeted-label pixels"
    if [ "$explosion" -ge 300 ] && [ "$targeted" -ge 20 ]; then
      savePicture "$shot" in-play.png
      taken=yes
      scored=yes
    fi
  else
    echo "typed \"$burst\" and \"$half\" of \"$target\": the log ends with" \
      "$(tail -n 2 "$log" | tr '\n' ' ')"
  fi
  resync
  [ -z "$taken" ] || break
done
if [ -z "$taken" ]; then
  fail "no picture of a game in play with a burst and a targeted word after $attempt attempts"
  exit 1
fi

# Game over: the asteroids now fall untouched until Earth is lost, with the score kept.
started=$SECONDS
over=""
[ ! -e "$pictures/game-over.png" ] || over=taken
while [ -z "$over" ] && [ $((SECONDS - started)) -lt 240 ]; do
  sleep 2
  if ! kill -0 "$program" 2>/dev/null; then
    fail "the game stopped while asteroids were falling: $(head -c 300 "$errors")"
    exit 1
  fi
  if gameIsOver; then
    over=yes
  fi
done
if [ -z "$over" ]; then
  fail "no \"GAME OVER\" with a final score within 240 seconds"
  exit 1
fi
if [ "$over" = yes ]; then
  savePicture "$shot" game-over.png
  echo "game over: taken after $((SECONDS - started)) s"
fi

press Escape
sleep 0.5
press Escape
waitForExit 10
if [ "$status" != 0 ]; then
  fail "the program ended with status $status: $(head -c 300 "$errors")"
fi
[ "$failures" -eq 0 ]

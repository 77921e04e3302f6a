# The sourcing script sets the inputs below and reads the results.
# shellcheck shell=bash disable=SC2154,SC2034
# Shared by the end-to-end scripts that play the game: starting the real program under the X
# server of xvfb-run, on the bare X server or on a desktop of desktop_lib.sh, pressing keys with
# xdotool, following its standard output and reading pixels back from screenshots. Sourced, not
# run; it is not a test of its own.
# Expects: $binary, $root, and a scratch directory in $scratch.

# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"

# Both read `words`, which readWords fills.
isWord() {
  local word
  for word in "${words[@]}"; do
    [ "$word" = "$1" ] && return 0
  done
  return 1
}

# The letters that can follow a prefix in some word, each once.
nextLetters() {
  local prefix=$1 word
  for word in "${words[@]}"; do
    if [ "${#word}" -gt "${#prefix}" ] && [ "${word:0:${#prefix}}" = "$prefix" ]; then
      echo "${word:${#prefix}:1}"
    fi
  done | sort -u
}

program=""
window=""
log="$scratch/stdout"
errors="$scratch/stderr"
failures=0

# The words an asteroid can carry, into the array `words`, from the game's own list: the tool
# built with the tests prints it, and the test runner names it in METEORKEYS_WORDS.
readWords() {
  if [ -z "${METEORKEYS_WORDS:-}" ] || [ ! -x "$METEORKEYS_WORDS" ]; then
    echo "FAIL: METEORKEYS_WORDS must name the meteorkeys_words tool built with the tests" >&2
    exit 1
  fi
  mapfile -t words < <("$METEORKEYS_WORDS")
  if [ "${#words[@]}" -lt 10 ]; then
    echo "FAIL: the word-list tool printed ${#words[@]} words" >&2
    exit 1
  fi
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

stopProgram() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    kill -9 "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  program=""
}

# Starts the game from the repository root, its standard output going to a file: the C library
# buffers a file fully, so the lines show up while the game runs only if it writes each one out.
# A path given as $1 (a fifo, say) takes the place of the file; the log helpers then see nothing.
startProgram() {
  (cd "$root" && exec env "${gameEnvironment[@]}" "$binary") >"${1:-$log}" 2>"$errors" &
  program=$!
  if [ "$desktop" = wayland ]; then
    waitForWaylandWindow
    return
  fi
  local deadline=$((SECONDS + 20))
  while [ -z "$window" ] && kill -0 "$program" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.2
    window=$(xdotool search --pid "$program" --name '^Meteorkeys$' 2>/dev/null | head -n 1 || true)
  done
  if [ -z "$window" ]; then
    echo "FAIL: no window came up: $(head -c 400 "$errors")" >&2
    exit 1
  fi
  sleep 0.3
  # Nothing gives the window focus without a window manager.
  xdotool windowfocus "$window" >/dev/null 2>&1 || true
}

# Starts the game as startProgram does, with the key probe (METEORKEYS_KEY_PROBE) noting into file
# $1, and waits until it reads its first events: the probe has noted the video driver.
startProbedProgram() {
  local keys=$1 deadline
  gameEnvironment+=("LD_PRELOAD=$METEORKEYS_KEY_PROBE" "METEORKEYS_KEY_FILE=$keys")
  (cd "$root" && exec env "${gameEnvironment[@]}" "$binary") >"$log" 2>"$errors" &
  program=$!
  deadline=$((SECONDS + 60))
  until grep -q '^driver ' "$keys" 2>/dev/null; do
    if ! kill -0 "$program" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      fail "the game read no events within 60 s: $(head -c 600 "$errors")"
      exit 1
    fi
    sleep 0.2
  done
}

# The window has the keyboard once a key reaches it, as the probe's file $1 shows: Down, then Up
# back to New Game, each time after giving X window $2 (if any) the focus.
focusProbedProgram() {
  local keys=$1 focus=${2:-} deadline=$((SECONDS + 30))
  until grep -q '^down ' "$keys"; do
    [ "$SECONDS" -lt "$deadline" ] || { fail "no key reached the game within 30 s"; exit 1; }
    [ -z "$focus" ] || xdotool windowfocus "$focus" >/dev/null 2>&1 || true
    press Down
    sleep 0.5
    grep -q '^down ' "$keys" || continue
    press Up
  done
}

# A Wayland window is no X window: the game is up when its picture covers weston's desktop, and
# its keys go to weston's own window, which passes them to the surface it has activated.
waitForWaylandWindow() {
  local deadline=$((SECONDS + 60))
  until gameCoversDesktop; do
    if ! kill -0 "$program" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: the game's window did not cover weston's desktop: $(head -c 400 "$errors")" >&2
      exit 1
    fi
    sleep 0.2
  done
  window=$keyWindow
  xdotool windowfocus "$window" >/dev/null 2>&1 || true
}

# One key press through the X server, as a player's.
press() {
  xdotool key "$1" >/dev/null 2>&1 || true
}

lineCount() {
  wc -l <"$log"
}

# Waits up to $2 milliseconds for the log to grow beyond $1 lines; prints the first new line, or
# nothing when none came.
newLineAfter() {
  local count=$1 deadline
  deadline=$(($(date +%s%N) / 1000000 + $2))
  while [ "$(lineCount)" -le "$count" ]; do
    if [ "$(($(date +%s%N) / 1000000))" -ge "$deadline" ]; then
      return 0
    fi
    sleep 0.02
  done
  sed -n "$((count + 1))p" "$log"
}

# A screenshot of the whole X screen as raw RGB bytes, 1920 x 1080, three bytes a pixel.
screenshot() {
  import -window root -depth 8 "rgb:$1"
}

# The colour of one pixel of a screenshot, as "r,g,b".
pixelAt() {
  od -An -tu1 -v -j $(((${3} * 1920 + ${2}) * 3)) -N 3 "$1" | awk '{ printf "%s,%s,%s", $1, $2, $3 }'
}

# How many pixels of a screenshot area have exactly one colour, given as RRGGBB.
countColour() {
  local file=$1 x=$2 y=$3 w=$4 h=$5 hex=$6
  convert -size 1920x1080 -depth 8 "rgb:$file" -crop "${w}x${h}+${x}+${y}" +repage \
    -fill black +opaque "#$hex" -fill white -opaque "#$hex" -format '%[fx:int(mean*w*h+0.5)]' info:
}

# The typed-word box stands at (779, 1021, 362, 49): a one-pixel frame in (38, 139, 210) around
# a (0, 43, 54) background.
checkTypedWordBox() {
  local shot=$1 what=$2 x y colour
  # Corners and edge middles of the frame, then corners of the background inside it.
  while read -r x y expected; do
    colour=$(pixelAt "$shot" "$x" "$y")
    if [ "$colour" != "$expected" ]; then
      fail "$what: typed-word box at ($x, $y) is ($colour), not ($expected)"
    fi
  done <<'POINTS'
779 1021 38,139,210
1140 1021 38,139,210
779 1069 38,139,210
1140 1069 38,139,210
960 1021 38,139,210
960 1069 38,139,210
779 1045 38,139,210
1140 1045 38,139,210
780 1022 0,43,54
1139 1022 0,43,54
780 1068 0,43,54
1139 1068 0,43,54
POINTS
  # Just outside the frame's corners there is sky, not frame.
  for x in "778 1020" "1141 1020" "778 1070" "1141 1070"; do
    # shellcheck disable=SC2086
    colour=$(pixelAt "$shot" $x)
    if [ "$colour" = "38,139,210" ]; then
      fail "$what: the box frame reaches ($x), outside its place"
    fi
  done
}

# White HUD text in the bottom-right corner; a few stars can be white too, text is far more.
hudWhitePixels() {
  countColour "$1" 1500 960 420 120 FFFFFF
}

# Waits for the program to end by itself; sets `status`, or "hang" after killing it.
status=""
waitForExit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$program" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      stopProgram
      status=hang
      return
    fi
    sleep 0.1
  done
  status=0
  wait "$program" || status=$?
  program=""
}

# Escape in the menu: the program must end with status 0 within $1 seconds (10 by default).
quitFromMenu() {
  press Escape
  waitForExit "${1:-10}"
  if [ "$status" != 0 ]; then
    fail "Escape in the menu ended the program with status $status: $(head -c 300 "$errors")"
  fi
}

# The end of a script: status 1 after any failure, else the summary given.
passWith() {
  if [ "$failures" -ne 0 ]; then
    exit 1
  fi
  echo "$*"
}

# Plays one word with key presses only, once asteroids fall: tries every first letter of the
# list until one picks a target (a first letter that matches nothing is ignored), then extends
# the typed word one letter at a time (a wrong next letter is ignored too) until its word is
# whole. Every accepted letter writes a line, and those lines go into `expected`. Sets
# `completed` to the word and `typed` to what is typed after it: a letter that picked the next
# target, or nothing. Needs readWords.
expected=()
typed=""
completed=""
typeTargetWord() {
  local deadline letter count line extended
  # Picking a target: try every first letter of the list until one writes a line.
  deadline=$((SECONDS + 15))
  while [ -z "$typed" ] && [ "$SECONDS" -lt "$deadline" ]; do
    for letter in $(nextLetters ""); do
      count=$(lineCount)
      press "$letter"
      line=$(newLineAfter "$count" 300)
      if [ -n "$line" ]; then
        if [ "$line" != "current word: $letter" ]; then
          fail "first letter $letter logged \"$line\""
        fi
        typed=$letter
        expected+=("current word: $typed")
        break
      fi
    done
  done
  if [ -z "$typed" ]; then
    fail "no first letter picked a target within 15 seconds: $(head -c 300 "$log")"
    exit 1
  fi
  echo "target picked with \"$typed\" after ${SECONDS}s"

  # Extending the word letter by letter until nothing extends it any more.
  while [ -z "$completed" ]; do
    extended=""
    for letter in $(nextLetters "$typed"); do
      count=$(lineCount)
      press "$letter"
      line=$(newLineAfter "$count" 300)
      if [ "$line" = "current word: $typed$letter" ]; then
        typed=$typed$letter
        expected+=("$line")
        extended=yes
        break
      elif [ -n "$line" ]; then
        # Only a completed word lets a letter start a new target.
        if isWord "$typed" && [ "$line" = "current word: $letter" ]; then
          completed=$typed
          typed=$letter
          expected+=("$line")
          break
        fi
        fail "after \"$typed\", letter $letter logged \"$line\""
        exit 1
      fi
    done
    if [ -z "$completed" ] && [ -z "$extended" ]; then
      if isWord "$typed"; then
        completed=$typed
        typed=""
      else
        fail "no letter extended \"$typed\", which is not a word"
        exit 1
      fi
    fi
  done
  echo "completed \"$completed\" after ${SECONDS}s"
}

# Return on "New Game" until the game view shows (the first key may come before SDL listens).
startGameFromMenu() {
  local deadline=$((SECONDS + 15)) shot="$scratch/start.rgb"
  while [ "$SECONDS" -lt "$deadline" ]; do
    press Return
    sleep 0.4
    screenshot "$shot"
    if [ "$(pixelAt "$shot" 779 1021)" = "38,139,210" ]; then
      return 0
    fi
    xdotool windowfocus "$window" >/dev/null 2>&1 || true
  done
  fail "Return on \"New Game\" did not start a game"
  exit 1
}

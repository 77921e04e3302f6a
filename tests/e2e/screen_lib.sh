# The sourcing script sets the inputs below and reads the results.
# shellcheck shell=bash disable=SC2154,SC2034
# Shared by the scripts that look at the game's picture on screens of other sizes and desktops:
# runs the real program on a desktop of desktop_lib.sh (openbox managing its window, or weston
# with the game as a Wayland client) under the X server of xvfb-run, takes screenshots of the
# menu and of the first seconds of a game, and has the screen reader built with the tests read
# each one. Sourced, not run; it is not a test of its own.
# Expects: $binary, $root, and a scratch directory in $scratch; METEORKEYS_WORDS,
# METEORKEYS_READ_SCREEN and METEORKEYS_OUTPUT_PROBE naming the tools built with the tests.
# Leaves in $scratch: menu1.png ... and game1.png ..., each with what the reader saw beside it
# (menu1.txt ...), the lists `menuShots` and `gameShots` of their names, in `outputSize` the
# renderer's last output size in pixels, "W H", and on the X server's own desktops in
# `windowPlace` where the game's window lay once it covered the screen, "X Y W H".

# shellcheck source-path=SCRIPTDIR source=play_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/play_lib.sh"

font="$root/resources/font/Share-TechMono.ttf"
menuShots=()
gameShots=()
quitStatus=""
outputSize=""
windowPlace=""
keyPresser=""

# Out of a game and the program: the first Escape lets go of the typed letter, the next leaves
# for the menu, the last quits. The program's exit status in quitStatus.
quitByEscapes() {
  press Escape
  sleep 0.5
  press Escape
  sleep 0.5
  press Escape
  waitForExit 30
  quitStatus=$status
}

# The key presses that target an asteroid run beside the screenshots; a failure that ends the
# script must not leave them typing into whatever has the focus next.
stopKeyPresser() {
  if [ -n "$keyPresser" ] && kill -0 "$keyPresser" 2>/dev/null; then
    kill "$keyPresser" 2>/dev/null || true
    wait "$keyPresser" 2>/dev/null || true
  fi
  keyPresser=""
}

# The renderer's output size as the probe last noted it, "W H"; nothing before the first frame.
noteOutputSize() {
  outputSize=$(awk '$1 == "output" { size = $2 " " $3 } END { print size }' \
    "$scratch/output.sizes" 2>/dev/null || true)
}

# Where X window $1 lies on the screen and its size, "X Y W H", as the X server has them: a
# window manager's frame around it included.
windowGeometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { print x, y, w, h }'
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
# read from the word the game logged, nothing when none did or the game has gone. On a busy
# machine a large screen takes more than a frame to show a key's effect, and the line for one
# letter may come while the game is waiting on the next: every line after the first press
# counts, however late (a count taken again before each press missed one that came between).
targetAnAsteroid() {
  local letter count line word
  count=$(lineCount)
  for letter in $(printf '%s\n' "${words[@]}" | cut -c1 | sort | uniq -c | sort -k1,1nr -k2 |
    awk '{ print $2 }'); do
    kill -0 "$program" 2>/dev/null || return 0
    press "$letter"
    # A large screen on a software renderer draws a few frames a second.
    line=$(newLineAfter "$count" 500)
    [ -z "$line" ] || break
  done
  # The line for the last letters may still come.
  [ -n "$line" ] || line=$(newLineAfter "$count" 10000)
  word=${line#current word: }
  [ -z "$word" ] || echo "${word:0:1}"
}

# Runs the game on desktop $3 at output scale $4 (see startDesktop): $1 menu screenshots, then
# Return for a game whose first $2 seconds are shot as often as the machine allows, with an
# asteroid targeted three seconds in when there are that many, then Escape until the program
# ends. The screenshots are read once the game is over, so that the reader takes no time from
# the game. Sets `targetLetter` (the letter that targeted an asteroid), `quitStatus` (the exit
# status, or "hang") and `outputSize`. Returns non-zero after a failure that leaves nothing to
# look at.
targetLetter=""
captureScreens() {
  local menuCount=$1 gameSeconds=$2 deadline i started shot elapsed drawn x y w h
  readWords
  startDesktop "$3" "$4"
  if [ -z "${METEORKEYS_OUTPUT_PROBE:-}" ] || [ ! -f "$METEORKEYS_OUTPUT_PROBE" ]; then
    fail "METEORKEYS_OUTPUT_PROBE must name the output size probe built with the tests"
    return 1
  fi
  gameEnvironment+=("LD_PRELOAD=$METEORKEYS_OUTPUT_PROBE"
    "METEORKEYS_OUTPUT_SIZE_FILE=$scratch/output.sizes")
  startProgram

  # A desktop full-screen window may take the screen's size from the window manager or the
  # compositor after it is made, and the renderer follows: shoot once it has. A renderer of
  # fewer pixels than the screen's leaves the picture to be magnified or cut. SDL counts the
  # window as the screen's size before anything has made it so, and with no window manager
  # nothing may: on the X server's own desktops the X window itself must cover the screen too.
  local wholeScreen="0 0 $screenWidth $screenHeight"
  deadline=$((SECONDS + 30))
  while :; do
    noteOutputSize
    case "$desktop" in
      x11 | openbox)
        # SDL makes its window again when the renderer wants another kind of OpenGL window:
        # the one startProgram found may be gone.
        window=$(xdotool search --pid "$program" --name '^Meteorkeys$' 2>/dev/null | head -n 1 ||
          true)
        windowPlace=$(windowGeometry "$window")
        ;;
      *) windowPlace=$wholeScreen ;;
    esac
    if [ "$outputSize" = "$screenWidth $screenHeight" ] && [ "$windowPlace" = "$wholeScreen" ]; then
      break
    fi
    if ! kill -0 "$program" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      drawn=${outputSize:-no}
      read -r x y w h <<<"$windowPlace"
      fail "on a $screenWidth x $screenHeight screen ($desktop, output scale $desktopScale)" \
        "the renderer draws ${drawn/ / x } pixels and the game's window is" \
        "$(windowState "$window"), ${w:-?} x ${h:-?} at (${x:-?}, ${y:-?});" \
        "$(kill -0 "$program" 2>/dev/null && echo "the game runs" || echo "the game ended"):" \
        "$(head -c 600 "$errors")"
      return 1
    fi
    sleep 0.1
  done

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
  # On a machine that draws a large screen slowly the letter that targets an asteroid may take
  # only near the end of those seconds: the screenshots then go on until two are taken after the
  # key presses are over and the game has had a frame or two to draw it, for at most half a
  # minute more.
  local shotsAfterPresses=0
  i=1
  while :; do
    elapsed=$((($(date +%s%N) - started) / 1000000))
    if [ "$elapsed" -ge $((gameSeconds * 1000)) ]; then
      if [ -z "$keyPresser" ] || [ "$shotsAfterPresses" -ge 2 ] ||
        [ "$elapsed" -ge $(((gameSeconds + 30) * 1000)) ]; then
        break
      fi
    fi
    # The key presses take a few seconds; the screenshots go on meanwhile.
    if [ -z "$keyPresser" ] && [ "$elapsed" -ge 3000 ]; then
      targetAnAsteroid >"$scratch/target.letter" &
      keyPresser=$!
    fi
    if [ -n "$keyPresser" ] && ! kill -0 "$keyPresser" 2>/dev/null; then
      shotsAfterPresses=$((shotsAfterPresses + 1))
    fi
    shot="game$i"
    shoot "$shot" || return 1
    gameShots+=("$shot")
    i=$((i + 1))
    sleep 0.2
  done

  if [ -n "$keyPresser" ]; then
    wait "$keyPresser" || true
    keyPresser=""
    targetLetter=$(cat "$scratch/target.letter")
    [ -n "$targetLetter" ] || fail "no first letter of the game's words targeted an asteroid"
  fi

  quitByEscapes
  noteOutputSize
  stopDesktop

  for shot in "${menuShots[@]}" "${gameShots[@]:1}"; do
    readShot "$shot" || return 1
  done
}

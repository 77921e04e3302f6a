#!/usr/bin/env bash
# The real game on a desk of two monitors, a laptop's panel at 1.5 and a monitor beside it at 1,
# and through what happens to such a desk mid-game:
#   sway   sway with two outputs (compositor_lib.sh), the focus on the second one as the game
#          starts; then the game moved to the first, that output's scale and then its mode
#          changed, the game's output unplugged, the last one unplugged and another plugged
#          (wlroots' X11 backend unplugs an output whose window is asked to close; `swaymsg
#          create_output` plugs one)
#   kwin   KWin with two outputs, the pointer, and so the active output, on the second one as
#          the game starts; then the game sent to the first
#   mutter mutter with two dummy monitors side by side in its one nested window, or where it
#          has no nested mode (49 and later) headless with two virtual monitors, seen and driven
#          through its screen cast and remote desktop; the pointer on the second as the game
#          starts
#   x11    an X server whose screen holds two RandR monitors and no window manager, the pointer
#          on the second one as the game starts
#   keyboard  sway on wlroots' headless backend, one output, whose seat has no keyboard as the
#          game starts: the first keyboard comes mid-game, a virtual one with a key pressed (as
#          a remote desktop's), then another that plays
# Each step checks, on the output the game is on:
# - the renderer draws the output's own pixels;
# - state: the letter typed before the step extends to the next letter of the same asteroid's
#   word after it, so the game, its asteroids and the typed word are kept, and a key reaches it;
# - sharpness: back in the menu, its title and items against the game under openbox on an Xvfb
#   of the output's size, at most 2 % of their ink differing;
# and the game quits by Escape with status 0.
# Usage: monitors.sh <meteorkeys-binary> <repository-root> sway|kwin|mutter|x11|keyboard [x11] [vsync]
#        [STEP...]
# x11 runs the game on sway or KWin as an X11 client (SDL_VIDEODRIVER=x11, through Xwayland);
# vsync runs it with SDL_RENDER_VSYNC=1. Without steps, every step of the desktop; a
# STEP is one of start, move, scale, mode, unplug, replug (in that order, start first).
# Needs METEORKEYS_WORDS, METEORKEYS_READ_SCREEN, METEORKEYS_OUTPUT_PROBE, METEORKEYS_KEY_PROBE
# METEORKEYS_CLOSE_WINDOW and METEORKEYS_VIRTUAL_KEYBOARD (the test runner sets them).
set -euo pipefail

mostDiffering=2
# The desk: a 1920 x 1200 panel at 1.5 (1280 x 800 points) and a 1920 x 1080 monitor at 1. The
# panel's scale goes to 1.25 and then its mode to 1920 x 1080 (1536 x 864 points); an output
# plugged later is made 1920 x 1080 at 1.
panel=1920x1200
monitor=1920x1080

binary=$(realpath "$1")
root=$(realpath "$2")
desk=${3:-}

if [ -n "${METEORKEYS_MONITORS_INNER:-}" ]; then
  scratch=$4
  vsync=$5
  references=$6
  client=$7
  shift 7
  steps=("$@")
  # shellcheck source-path=SCRIPTDIR source=screen_lib.sh
  source "$(dirname "$0")/screen_lib.sh"
  # shellcheck source-path=SCRIPTDIR source=compositor_lib.sh
  source "$(dirname "$0")/compositor_lib.sh"
  keys=$scratch/keys
  readWords
  typedWord=""
  gameWindow=""
  driver=""
  report=()

  swayDo() {
    swaymsg -s "$(find "$compositorHome/runtime" -maxdepth 1 -type s -name 'sway-ipc.*' |
      head -n 1)" "$@" >/dev/null
  }
  # A KWin script run once, as a desktop's own scripts are: its lines in $1.
  kwinScript() {
    local file=$scratch/script.js
    printf '%s\n' "$1" >"$file"
    dbus-send --session --dest=org.kde.KWin --print-reply /Scripting \
      org.kde.kwin.Scripting.loadScript "string:$file" string:meteorkeys-test >/dev/null
    dbus-send --session --dest=org.kde.KWin --print-reply /Scripting \
      org.kde.kwin.Scripting.start >/dev/null
    dbus-send --session --dest=org.kde.KWin --print-reply /Scripting \
      org.kde.kwin.Scripting.unloadScript string:meteorkeys-test >/dev/null || true
  }

  # The X window of the output the game is on, "WxH" of the pixels expected there.
  expectOn() {
    gameWindow=$1
    expected=${2/x/ }
  }

  # Waits for the renderer to draw the expected pixels once the game has noticed the step: the
  # probe noted the renderer or the window change since `sizesBefore` lines, or nothing changed
  # for ten seconds (SDL 3 keeps a window's size in pixels through a change of scale, and the
  # renderer's may be right already). The game must live meanwhile.
  sizesBefore=0
  sizeLines() { { wc -l <"$scratch/output.sizes"; } 2>/dev/null || echo 0; }
  awaitSize() {
    local what=$1 deadline=$((SECONDS + 60)) settled=$((SECONDS + 10))
    while :; do
      noteOutputSize
      if [ "$(sizeLines)" -gt "$sizesBefore" ] || [ "$SECONDS" -ge "$settled" ]; then
        [ "$outputSize" != "$expected" ] || return 0
      fi
      if ! kill -0 "$program" 2>/dev/null; then
        fail "$what: the game ended: $(tail -c 600 "$errors")"
        exit 1
      fi
      if [ "$SECONDS" -ge "$deadline" ]; then
        fail "$what: the renderer draws ${outputSize/ / x } pixels, not the output's ${expected/ / x }"
        return 1
      fi
      sleep 0.2
    done
  }

  # The picture of the game's output in $1: its X window's, on sway's headless backend what
  # grim reads from the compositor (wlr-screencopy), on a headless mutter its screen cast's.
  shootOutput() {
    if [ "$compositorBackend" = headless ]; then
      WAYLAND_DISPLAY=$compositorSocket XDG_RUNTIME_DIR=$gameRuntime timeout 60 \
        grim -o HEADLESS-1 "$1"
    elif [ -n "$compositorRemote" ]; then
      local answer
      answer=$(remoteRequest shot "$1")
      [ "${answer%% *}" = ok ]
    elif [ "$desk" = mutter ]; then
      # mutter shows its monitors side by side in one window: the game's is the second.
      timeout 60 import -window "$compositorWindow" -depth 8 \
        -crop "$monitor+${monitor%x*}+0" +repage "PNG24:$1"
    else
      timeout 60 import -window "$gameWindow" -depth 8 "PNG24:$1"
    fi
  }

  # The menu on the game's output into $scratch/$1.png, once its title is there.
  shootMenu() {
    local shot=$1 deadline=$((SECONDS + 60))
    while :; do
      shootOutput "$scratch/$shot.png" || fail "the screenshot $shot could not be taken"
      timeout 60 "$METEORKEYS_READ_SCREEN" --font "$font" "$scratch/$shot.png" >"$scratch/$shot.txt" ||
        true
      [ "$(seen "$shot" stars 2>/dev/null || echo 0)" -eq 0 ] || break
      if [ "$SECONDS" -ge "$deadline" ]; then
        fail "$shot: the menu did not show on the game's output within 60 s"
        return 1
      fi
      sleep 0.5
    done
    sleep 0.3
    shootOutput "$scratch/$shot.png"
  }

  # The menu's title and items in shot $1 against the reference of size $2: the larger share of
  # their ink that differs, in menuOff.
  menuOff=""
  measureOnly=""
  holdMenu() {
    local shot=$1 size=$2 part inked differing percent worst=0
    menuOff="?"
    timeout 60 "$METEORKEYS_READ_SCREEN" --same-as "$references/reference-$size/menu1.png" \
      "$scratch/$shot.png" >"$scratch/$shot.same" ||
      { fail "$shot: the screen reader could not hold it against the reference"; return; }
    for part in title items; do
      read -r _ _ inked differing percent < <(awk -v part="$part" '$1 == "same" && $2 == part' \
        "$scratch/$shot.same") || true
      if [ -z "${percent:-}" ] || [ "$inked" -eq 0 ]; then
        fail "$shot: no menu $part where the reference has it"
        continue
      fi
      if [ -z "$measureOnly" ] &&
        awk -v p="$percent" -v most="$mostDiffering" 'BEGIN { exit !(p > most) }'; then
        fail "$shot: the menu's $part differs from the game under openbox in $differing of its" \
          "$inked inked pixels ($percent %)"
      fi
      worst=$(awk -v p="$percent" -v w="$worst" 'BEGIN { print (p > w ? p : w) }')
    done
    menuOff=$worst
  }

  # From the menu: a new game, and a letter that targets an asteroid, into typedWord. The one
  # Return pressed must reach the game: the desktop has given it the keyboard.
  newGameAndTarget() {
    local deadline=$((SECONDS + 60)) count
    count=$(awk '$1 == "down" && $2 == 13' "$keys" | wc -l)
    press Return
    until [ "$(awk '$1 == "down" && $2 == 13' "$keys" | wc -l)" -gt "$count" ]; do
      if [ "$SECONDS" -ge "$deadline" ]; then
        fail "Return did not reach the game within 60 s: the keyboard is elsewhere"
        exit 1
      fi
      sleep 0.3
    done
    # The first asteroid comes two seconds into the game.
    sleep 2.5
    typedWord=$(targetAnAsteroid)
    if [ -z "$typedWord" ]; then
      if ! kill -0 "$program" 2>/dev/null; then
        local ended=0
        wait "$program" || ended=$?
        fail "the game ended with status $ended: $(tail -c 600 "$errors")"
      else
        fail "no letter targeted an asteroid"
      fi
      exit 1
    fi
  }

  # The next letter of the targeted asteroid's word: the typed word grows by it. Letters that
  # would make a whole word are tried last: one that completes the target leaves nothing typed
  # (completed=yes), and the first Escape then leaves the game.
  completed=""
  extendTypedWord() {
    local what=$1 letter count line
    completed=""
    local downs deadline
    for letter in $(for l in $(nextLetters "$typedWord"); do
      isWord "$typedWord$l" && echo "1 $l" || echo "0 $l"; done | sort | awk '{ print $2 }'); do
      count=$(lineCount)
      downs=$(grep -c '^down ' "$keys")
      press "$letter"
      # The game writes its line as it takes the key: once SDL has handed the key over (the
      # probe notes it), a line that does not follow soon is none, however slow the frames.
      deadline=$((SECONDS + 30))
      until [ "$(grep -c '^down ' "$keys")" -gt "$downs" ] || [ "$SECONDS" -ge "$deadline" ]; do
        sleep 0.05
      done
      line=$(newLineAfter "$count" 300)
      if [ "$line" = "current word: $typedWord$letter" ]; then
        typedWord=$typedWord$letter
        ! isWord "$typedWord" || completed=yes
        return 0
      elif [ -n "$line" ]; then
        fail "$what: after \"$typedWord\", $letter logged \"$line\": the target was lost"
        return 1
      fi
    done
    fail "$what: no next letter of a word starting \"$typedWord\" reached the game"
    return 1
  }

  # SDL 2 as a Wayland client keeps an output's state from when it started: after a change of
  # scale it draws by the whole number the compositor gives old clients (wl_output.scale), and
  # only compositors with wp_fractional_scale_v1 (not sway 1.7), which SDL 2.28 and later follow,
  # tell it better. No call of the game brings it the new scale, short of starting SDL's video
  # again. There the pixels and the sharpness are measured and printed, not judged.
  sdl2KeepsScale() {
    [ "$1" = scale ] && [ "$driver" = wayland ] && ! pkg-config --atleast-version=2.32.50 sdl2
  }

  # After a step: the pixels, the state, a key, then the menu's sharpness, and a new target.
  judge() {
    local step=$1 size=${expected/ /x} state=kept keysReached=yes known=""
    if sdl2KeepsScale "$step"; then
      known=" (SDL $sdl keeps the old scale; not judged)"
      local deadline=$((SECONDS + 60))
      until [ "$(sizeLines)" -gt "$sizesBefore" ] || [ "$SECONDS" -ge "$deadline" ]; do
        sleep 0.2
      done
      sleep 1
      noteOutputSize
      kill -0 "$program" 2>/dev/null || { fail "$step: the game ended: $(tail -c 600 "$errors")"; exit 1; }
      [ "$outputSize" = "$expected" ] || expected=$outputSize
    fi
    awaitSize "$step" || { report+=("$step: ${outputSize/ / x } (not ${size})"); return; }
    extendTypedWord "$step" || state=lost
    # The first Escape lets go of what is typed, the next leaves for the menu.
    if [ -z "$completed" ]; then
      press Escape
      sleep 0.5
    fi
    press Escape
    shootMenu "$step" || return
    measureOnly=$known
    holdMenu "$step" "$size"
    measureOnly=""
    report+=("$step: ${outputSize/ / x }, $menuOff % off, state $state (\"$typedWord\"), keys $keysReached$known")
    newGameAndTarget
  }

  trap 'stopKeyPresser; stopProgram; [ "$desk" = x11 ] || stopCompositor' EXIT
  vsyncEnvironment=()
  [ "$vsync" != vsync ] || vsyncEnvironment=(SDL_RENDER_VSYNC=1)
  case "$desk" in
    sway | kwin | mutter)
      compositorOutputs=("$panel@1.5" "$monitor@1")
      [ "$desk" = sway ] || compositorOutputs=("$monitor@1" "$monitor@1")
      # A headless mutter's screen cast shows the second monitor, where the game is to open.
      # shellcheck disable=SC2034 # read by startCompositor
      compositorCastOutput=2
      startCompositor "$desk" 1
      # SDL 3 as a Wayland client, where it draws the output's pixels: by itself it takes X11
      # on sway 1.10, which magnifies X11 windows at a fractional scale, and X11 on KWin 6.3
      # (see desktops.sh).
      if [ "$client" = default ] && [ "$desk" = sway ] &&
        pkg-config --atleast-version=2.32.50 sdl2; then
        client=wayland
      fi
      clientEnvironment "$client"
      if [ "$desk" = sway ]; then
        swayDo focus output X11-2
      elif [ "$desk" = kwin ]; then
        # KWin's active output is the one with the pointer.
        xdotool mousemove --window "${outputWindows[1]}" 100 100
      else
        # mutter puts a new window on the monitor with the pointer.
        if [ -n "$compositorRemote" ]; then
          movePointer 100 100 || exit 1
        else
          xdotool mousemove $((${monitor%x*} + 100)) 100
        fi
        outputWindows=("$compositorWindow" "$compositorWindow")
      fi
      xdotool windowfocus "${outputWindows[1]}" >/dev/null 2>&1 || true
      expectOn "${outputWindows[1]}" "$monitor"
      ;;
    keyboard)
      compositorBackend=headless
      compositorOutputs=("$monitor@1")
      startCompositor sway 1
      # The game's own choice: without a keyboard at start it asks for an X11 window.
      clientEnvironment "$client"
      expected=${monitor/x/ }
      ;;
    x11)
      xrandr --setmonitor left "${panel%x*}/518x${panel#*x}/324+0+0" screen >/dev/null
      xrandr --setmonitor right "${monitor%x*}/527x${monitor#*x}/296+${panel%x*}+0" none >/dev/null
      xdotool mousemove $((${panel%x*} + 100)) 100
      gameEnvironment=(-u WAYLAND_DISPLAY)
      ;;
  esac
  gameEnvironment+=("${vsyncEnvironment[@]}" "LD_PRELOAD=$METEORKEYS_OUTPUT_PROBE:$METEORKEYS_KEY_PROBE"
    "METEORKEYS_OUTPUT_SIZE_FILE=$scratch/output.sizes" "METEORKEYS_KEY_FILE=$keys")
  (cd "$root" && exec env "${gameEnvironment[@]}" "$binary") >"$log" 2>"$errors" &
  program=$!

  if [ "$desk" = x11 ]; then
    # No window manager: the game's own window, which must cover the second monitor, whole.
    deadline=$((SECONDS + 60))
    until gameWindow=$(xdotool search --pid "$program" --name '^Meteorkeys$' 2>/dev/null |
      head -n 1) && [ -n "$gameWindow" ]; do
      kill -0 "$program" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] ||
        { fail "no window came up: $(head -c 600 "$errors")"; exit 1; }
      sleep 0.2
    done
    xdotool windowfocus "$gameWindow" >/dev/null 2>&1 || true
    read -r x y w h <<<"$(windowGeometry "$gameWindow")"
    [ "$x $y ${w}x$h" = "${panel%x*} 0 $monitor" ] ||
      fail "the window is $w x $h at ($x, $y), not the second monitor's $monitor at (${panel%x*}, 0)"
    expected=${monitor/x/ }
  fi

  awaitSize "start" || exit 1
  # The driver and the version, once the first events are read.
  deadline=$((SECONDS + 60))
  until [ -n "$(awk '$1 == "sdl"' "$keys" 2>/dev/null)" ]; do
    kill -0 "$program" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] ||
      { fail "the game read no events within 60 s: $(tail -c 600 "$errors")"; exit 1; }
    sleep 0.2
  done
  read -r _ sdl < <(awk '$1 == "sdl"' "$keys")
  read -r _ driver < <(awk '$1 == "driver"' "$keys")
  shootMenu start || exit 1
  holdMenu start "$monitor"
  if [ "$desk" = keyboard ]; then
    # The seat's first keyboard, a virtual one whose keymap names no layout (wtype's, as
    # on-screen keyboards' and remote desktops' may), comes with a key pressed and stays a while.
    WAYLAND_DISPLAY=$compositorSocket XDG_RUNTIME_DIR=$gameRuntime timeout 60 \
      wtype -k Shift_L -s 4000 &
    firstKeyboard=$!
    sleep 2
    kill -0 "$program" 2>/dev/null ||
      { fail "the game ended as the first keyboard came: $(tail -c 600 "$errors")"; exit 1; }
    wait "$firstKeyboard" || fail "wtype failed"
    # Then another keyboard comes and plays: Return on "New Game", the first letters of the
    # words, the most common first, until the first asteroid has surely come, and three
    # Escapes. It has a real keyboard's codes and types it all: Xwayland, which SDL 2 goes
    # through here, reads the key of a keyboard that has just come with the keymap of the one
    # before, and SDL 2's X11 side reads key codes by the table it made at start, so keyboards
    # made for one key each with codes of their own (wtype's) would lose or mistake keys where
    # a real keyboard types.
    letters=$(printf '%s\n' "${words[@]}" | cut -c1 | sort | uniq -c | sort -k1,1nr -k2 |
      awk 'NR <= 16 { printf "-k %s -s 400 ", $2 }')
    # shellcheck disable=SC2086
    WAYLAND_DISPLAY=$compositorSocket XDG_RUNTIME_DIR=$gameRuntime timeout 120 \
      "$METEORKEYS_VIRTUAL_KEYBOARD" -s 500 -k Return -s 3000 $letters -s 1000 \
      -k Escape -s 600 -k Escape -s 600 -k Escape || fail "the virtual keyboard failed"
    waitForExit 60
    [ "$status" = 0 ] || fail "the game ended with status $status: $(tail -c 600 "$errors")"
    [ "$(awk '$1 == "down" && $2 == 13' "$keys" | wc -l)" -ge 1 ] ||
      fail "Return from the second keyboard did not reach the game"
    line=$(grep -m 1 '^current word: .' "$log" || true)
    [ -n "$line" ] || fail "no letter of the second keyboard targeted an asteroid"
    [ "$failures" -eq 0 ] || exit 1
    echo "$desk, SDL $sdl ($driver): a first keyboard came mid-game, another played:" \
      "${outputSize/ / x }, $menuOff % off, \"${line#current word: }\" typed, Escape quit with" \
      "status 0"
    exit 0
  fi
  newGameAndTarget
  report+=("start on the second output: ${outputSize/ / x }, $menuOff % off, \"$typedWord\" typed")

  for step in "${steps[@]}"; do
    sizesBefore=$(sizeLines)
    case "$desk $step" in
      "sway move")
        # As a player moves it: the window, then the focus after it.
        swayDo '[title="^Meteorkeys$"]' move container to output X11-1
        swayDo focus output X11-1
        expectOn "${outputWindows[0]}" "$panel"
        ;;
      "kwin move")
        kwinScript 'const w = workspace.activeWindow || workspace.activeClient;
if (workspace.screens) {
    const screens = workspace.screens;
    workspace.sendClientToScreen(w, screens[(screens.indexOf(w.output) + 1) % screens.length]);
} else {
    workspace.sendClientToScreen(w, (w.screen + 1) % workspace.numScreens);
}'
        # Both outputs have one size: the menu on the first shows the move.
        sizesBefore=0
        expectOn "${outputWindows[0]}" "$monitor"
        ;;
      "sway scale")
        swayDo output X11-1 scale 1.25
        ;;
      "sway mode")
        swayDo output X11-1 resolution "$monitor"
        expectOn "${outputWindows[0]}" "$monitor"
        ;;
      "sway unplug")
        "$METEORKEYS_CLOSE_WINDOW" "${outputWindows[0]}"
        expectOn "${outputWindows[1]}" "$monitor"
        ;;
      "sway replug")
        "$METEORKEYS_CLOSE_WINDOW" "${outputWindows[1]}"
        # With no output the game waits; it must still be there when one comes.
        sleep 2
        kill -0 "$program" 2>/dev/null ||
          { fail "the game ended with no output left: $(tail -c 600 "$errors")"; exit 1; }
        # The monitor comes with its own mode, as one plugged in does: sway keeps what it is told
        # of an output for when it comes, and the third it makes is X11-3.
        swayDo output X11-3 resolution "$monitor" scale 1
        swayDo create_output
        compositorOutputs=("$monitor@1")
        arrangeOutputWindows
        xdotool windowfocus "${outputWindows[0]}" >/dev/null 2>&1 || true
        # The new output may come at the old one's size: the menu on it shows the game there.
        sizesBefore=0
        expectOn "${outputWindows[0]}" "$monitor"
        ;;
      *)
        fail "no step $step on $desk"
        exit 1
        ;;
    esac
    judge "$step"
  done

  quitByEscapes
  [ "$quitStatus" = 0 ] ||
    fail "Escape to the menu and out ended the game with status $quitStatus: $(tail -c 600 "$errors")"
  [ "$failures" -eq 0 ] || { printf '  %s\n' "${report[@]}" >&2; exit 1; }
  echo "$desk, SDL $sdl ($driver window)${vsyncEnvironment[*]:+, ${vsyncEnvironment[*]}}:"
  printf '  %s\n' "${report[@]}"
  echo "  Escape quit with status 0"
  exit 0
fi
[ -z "${METEORKEYS_MONITORS_INNER:-}" ] || exit 1

case "$desk" in
  sway) allSteps=(move scale mode unplug replug) ;;
  kwin) allSteps=(move) ;;
  mutter) allSteps=() ;;
  x11) allSteps=() ;;
  keyboard) allSteps=() ;;
  *)
    echo "usage: $0 <meteorkeys-binary> <repository-root> sway|kwin|mutter|x11|keyboard [x11] [vsync] [STEP...]" >&2
    exit 2
    ;;
esac
client=default
if [ "${4:-}" = x11 ]; then
  client=x11
  shift
fi
vsync=novsync
if [ "${4:-}" = vsync ]; then
  vsync=vsync
  shift
fi
steps=("${@:4}")
# An X11 client on sway is magnified at the panel's scale: it is only started.
[ "$client $desk" != "x11 sway" ] || [ "${#steps[@]}" -gt 0 ] || steps=(start)
[ "${#steps[@]}" -gt 0 ] || steps=("${allSteps[@]}")
[ "${steps[0]:-}" != start ] || steps=("${steps[@]:1}")

for tool in xvfb-run xdotool xrandr import openbox timeout xwininfo grim wtype; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is not installed (make test-packages installs it)" >&2; exit 1; }
done
for tool in "${METEORKEYS_WORDS:-}" "${METEORKEYS_READ_SCREEN:-}" "${METEORKEYS_OUTPUT_PROBE:-}" \
  "${METEORKEYS_KEY_PROBE:-}" "${METEORKEYS_CLOSE_WINDOW:-}" "${METEORKEYS_VIRTUAL_KEYBOARD:-}"; do
  if [ -z "$tool" ] || [ ! -f "$tool" ]; then
    echo "FAIL: METEORKEYS_WORDS, METEORKEYS_READ_SCREEN, METEORKEYS_OUTPUT_PROBE," \
      "METEORKEYS_KEY_PROBE, METEORKEYS_CLOSE_WINDOW and METEORKEYS_VIRTUAL_KEYBOARD must name" \
      "the tools built with the tests" >&2
    exit 1
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-monitors.XXXXXX")
keep=""
trap '[ -n "$keep" ] || rm -rf "$scratch"' EXIT
# The references: the game under openbox on an Xvfb of each output's size (desktops.sh).
for size in "$monitor" "$panel"; do
  [ "$desk" = sway ] || [ "$size" = "$monitor" ] || continue
  echo "== the reference: openbox on a $size screen"
  mkdir -p "$scratch/reference-$size"
  if ! METEORKEYS_DESKTOPS_INNER=1 timeout -k 10 300 xvfb-run -a -s "-noreset -screen 0 ${size}x24" \
    bash "$(dirname "$0")/desktops.sh" "$binary" "$root" sway "$scratch/reference-$size" \
    "1 reference $scratch/reference-$size"; then
    keep=yes
    echo "FAIL: the reference run on $size failed; kept in $scratch" >&2
    exit 1
  fi
done
# One X screen for the desk, the outputs side by side.
screen="$((${panel%x*} + ${monitor%x*}))x${panel#*x}"
# mutter's nested window is the size of its monitors side by side, and covers the X screen.
[ "$desk" != mutter ] || screen="$((2 * ${monitor%x*}))x${monitor#*x}"
with=""
[ "$vsync" != vsync ] || with=", SDL_RENDER_VSYNC=1"
echo "== $desk, two monitors, $client client$with${steps[*]:+, then: ${steps[*]}}"
mkdir -p "$scratch/run"
status=0
METEORKEYS_MONITORS_INNER=1 timeout -k 10 900 \
  xvfb-run -a -s "-noreset -screen 0 ${screen}x24" bash "$0" "$binary" "$root" "$desk" \
  "$scratch/run" "$vsync" "$scratch" "$client" "${steps[@]}" || status=$?
if [ "$status" -ne 0 ]; then
  keep=yes
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || echo "FAIL: the run took longer than 900 s" >&2
  echo "FAIL: $desk on two monitors; screenshots and readings kept in $scratch" >&2
  exit 1
fi
echo "PASS: $desk on two monitors"

#!/usr/bin/env bash
# Every key reaches the game while an input method runs with a composing engine active, as a
# player who writes Chinese or Japanese leaves it (input_method_lib.sh): IBus with libpinyin and
# with anthy in hiragana, fcitx5 with pinyin (and with its plain US keyboard), on the bare X
# server, under openbox, on KWin, which starts the input method itself as Plasma does, and on
# weston (desktop_lib.sh), which has no text-input-v3; and the game alone on the bare X server,
# for the time a key takes without one. On weston SDL 2 hands every key to the input method
# whatever the game asks (the README's limit): there the run checks only that the limit still
# holds. Each run, in an X server and a session bus of its own:
# - the 26 letter keys pressed in the menu reach the game as the key-downs of a to z, in order
#   (the key probe sees what SDL hands the game), and no text event comes;
# - no candidate panel or preedit shows: the screen after the letters has as many bright pixels
#   as before them, give or take the stars;
# - the game holds no input context at fcitx5's XIM front end;
# - a word plays, letter by letter, and Escape goes back to the menu and quits with status 0;
# - the input method and everything it started end with the run, and its files go.
# It prints, for each run, the time from a key's press to the game's line on standard output
# (median and slowest of 21 presses), to hold against the game alone; it is not judged.
# Usage: input_methods_test.sh <meteorkeys-binary> <repository-root>
# Needs METEORKEYS_WORDS, METEORKEYS_KEY_PROBE and METEORKEYS_KEY_LATENCY (the test runner sets
# them).
set -euo pipefail

# Desktop, input method and engine; "-" runs the game alone.
runs=(
  "x11 - -"
  "x11 ibus libpinyin"
  "x11 fcitx5 keyboard-us"
  "openbox ibus anthy"
  "openbox fcitx5 pinyin"
  "kwin ibus libpinyin"
  "kwin fcitx5 pinyin"
  "wayland fcitx5 pinyin"
)
letters=(a b c d e f g h i j k l m n o p q r s t u v w x y z)
# More bright pixels than this after the letters than before them is a panel or a preedit over
# the picture: the stars that cross the line between the two shots change a few dozen, IBus's
# and fcitx5's candidate panels tens of thousands.
mostNewBrightPixels=1500

binary=$(realpath "$1")
root=$(realpath "$2")

# Pixels of the X screen brighter than half white.
brightPixels() {
  convert "$1" -colorspace gray -threshold 50% -format '%[fx:int(mean*w*h+0.5)]' info:
}

if [ -n "${METEORKEYS_INPUT_METHODS_INNER:-}" ]; then
  scratch=$3
  read -r desktopName method engine <<<"$4"
  # shellcheck source-path=SCRIPTDIR source=screen_lib.sh
  source "$(dirname "$0")/screen_lib.sh"
  # shellcheck source-path=SCRIPTDIR source=compositor_lib.sh
  source "$(dirname "$0")/compositor_lib.sh"
  # shellcheck source-path=SCRIPTDIR source=input_method_lib.sh
  source "$(dirname "$0")/input_method_lib.sh"
  keys=$scratch/keys
  trap 'stopProgram; stopCompositor; stopDesktop; stopSessionBus; stopInputMethod' EXIT
  readWords

  [ "$method" = - ] || prepareInputMethod "$method" "$engine"
  if [ "$desktopName" = kwin ]; then
    # KWin runs the input method; for IBus that is its Wayland front end, and the daemon is ours.
    compositorInputMethod=$inputMethodCommand
    imOnWayland=yes
    startCompositor kwin 1
  else
    startSessionBus
    startDesktop "$desktopName"
  fi
  [ "$method" = - ] || startInputMethod
  [ "$method" = - ] || inputMethodGameEnvironment
  gameEnvironment+=(SDL_AUDIODRIVER=dummy)
  startProbedProgram "$keys"
  if [ "$desktopName" = kwin ]; then
    window=$compositorWindow
  elif [ "$desktopName" = wayland ]; then
    window=$keyWindow
  else
    window=$(xdotool search --pid "$program" --name '^Meteorkeys$' 2>/dev/null | head -n 1 || true)
  fi
  focusProbedProgram "$keys" "$window"
  sleep 1
  shoot before || exit 1
  downsBefore=$(grep -c '^down ' "$keys")
  for letter in "${letters[@]}"; do
    press "$letter"
    sleep 0.05
  done
  # A panel opens as the first letter is taken, and stays while the preedit lasts.
  sleep 1.5
  shoot after || exit 1
  wanted=$((downsBefore + ${#letters[@]}))
  deadline=$((SECONDS + 10))
  while [ "$(grep -c '^down ' "$keys")" -lt "$wanted" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.2
  done
  typedLetters=$(awk -v from="$downsBefore" '$1 == "down" && ++n > from && $2 >= 97 && $2 <= 122 {
    printf "%c", $2 }' "$keys")
  sdl=$(awk '$1 == "sdl" { print $2; exit }' "$keys")
  if [ "$desktopName" = wayland ] &&
    awk -v v="$sdl" 'BEGIN { split(v, p, "."); exit !(p[2] < 32 || (p[2] == 32 && p[3] < 50)) }'; then
    # The limit the README states: SDL 2 on a compositor without text-input-v3 hands every key
    # to the input method, which keeps the letters it composes. Should they come through, the
    # README is wrong.
    [ "${#typedLetters}" -lt "${#letters[@]}" ] ||
      fail "on weston SDL $sdl gave the game every letter: SDL 2 no longer sends the keys to" \
        "the input method there, and the README's limit is gone"
    stopProgram
    stopDesktop
    stopSessionBus
    stopInputMethod
    [ "$failures" -eq 0 ] || exit 1
    echo "weston, $method $engine: SDL $sdl, wayland; ${#typedLetters} of 26 letters, as the" \
      "README says of SDL 2 on a desktop without text-input-v3"
    exit 0
  fi
  [ "$typedLetters" = "$(printf '%s' "${letters[@]}")" ] ||
    fail "of the 26 letters pressed, the game got \"$typedLetters\""
  ! grep -q '^text ' "$keys" || fail "the game got text events: $(grep '^text ' "$keys" | head -c 200)"
  # SDL 3 waits for fcitx5's XIM front end at every call it makes there, and one now and then
  # never comes back: the game keeps out of it, as SDL 2 does by itself.
  if [ "$method" = fcitx5 ]; then
    ximContexts=$(fcitxXimContexts meteorkeys)
    [ -z "$ximContexts" ] ||
      fail "the game has an input context at fcitx5's XIM front end: $ximContexts"
  fi
  newBright=$(($(brightPixels "$scratch/after.png") - $(brightPixels "$scratch/before.png")))
  [ "$newBright" -le "$mostNewBrightPixels" ] ||
    fail "$newBright more bright pixels after the letters than before: a panel or preedit" \
      "over the game (screenshots kept)"

  # A game: the time of each key to its line, then a word played letter by letter. The first
  # asteroid comes two seconds in; a letter targets it, Backspace takes the letter back and the
  # letter picks a target afresh, a line each, and a last Backspace leaves nothing typed.
  startGameFromMenu
  sleep 2
  letter=$(targetAnAsteroid)
  [ -n "$letter" ] || { fail "no first letter of the game's words targeted an asteroid"; exit 1; }
  presses=()
  for _ in $(seq 10); do presses+=(BackSpace "$letter"); done
  presses+=(BackSpace)
  "$METEORKEYS_KEY_LATENCY" "$log" "${presses[@]}" >"$scratch/latency" ||
    fail "the key timer failed"
  read -r timed median slowest < <(awk '$2 != "none" { t[++n] = $2 } END {
    if (n == 0) { print 0, 0, 0; exit }
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { s = t[i]; t[i] = t[j]; t[j] = s }
    printf "%d %.2f %.2f\n", n, t[int((n + 1) / 2)] / 1000, t[n] / 1000 }' "$scratch/latency")
  [ "$timed" -eq "${#presses[@]}" ] ||
    fail "$timed of ${#presses[@]} Backspaces and letters wrote a line: $(tr '\n' ' ' <"$scratch/latency")"
  typeTargetWord
  quitByEscapes
  [ "$quitStatus" = 0 ] ||
    fail "Escape to the menu and out ended the game with status $quitStatus: $(head -c 600 "$errors")"
  driver=$(awk '$1 == "driver" { print $2; exit }' "$keys")
  stopCompositor
  stopDesktop
  stopSessionBus
  stopInputMethod
  [ "$failures" -eq 0 ] || exit 1
  label="$method $engine"
  [ "$method" != - ] || label="no input method"
  echo "$desktopName, $label: SDL $sdl, $driver; 26 of 26" \
    "letters; \"$completed\" played; no panel ($newBright more bright pixels); key to line" \
    "$median ms (median of $timed), slowest $slowest ms; Escape quit with status 0"
  exit 0
fi
# A fault of the shell itself (an expansion that fails) ends only the command it is in.
[ -z "${METEORKEYS_INPUT_METHODS_INNER:-}" ] || exit 1

for tool in xvfb-run xdotool import convert timeout; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is not installed (make test-packages installs it)" >&2; exit 1; }
done
for tool in "${METEORKEYS_WORDS:-}" "${METEORKEYS_KEY_PROBE:-}" "${METEORKEYS_KEY_LATENCY:-}"; do
  if [ -z "$tool" ] || [ ! -f "$tool" ]; then
    echo "FAIL: METEORKEYS_WORDS, METEORKEYS_KEY_PROBE and METEORKEYS_KEY_LATENCY must name" \
      "the tools built with the tests" >&2
    exit 1
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-input-methods.XXXXXX")
keep=""
trap '[ -n "$keep" ] || rm -rf "$scratch"' EXIT
failed=()
for run in "${runs[@]}"; do
  name=${run// /-}
  mkdir -p "$scratch/$name"
  status=0
  METEORKEYS_INPUT_METHODS_INNER=1 timeout -k 10 180 \
    xvfb-run -a -s "-noreset -screen 0 1920x1080x24" bash "$0" "$binary" "$root" \
    "$scratch/$name" "$run" || status=$?
  if [ "$status" -ne 0 ]; then
    # A run that says why has said it; one ended by the time limit or by the shell has not.
    echo "FAIL: $run: the run ended with status $status" >&2
    failed+=("$name")
  fi
done
if [ "${#failed[@]}" -ne 0 ]; then
  keep=yes
  echo "FAIL: ${failed[*]}; screenshots, key-downs and logs kept in $scratch" >&2
  exit 1
fi
echo "PASS: with IBus and fcitx5 composing every letter reached the game, no panel showed, a" \
  "word played and Escape quit; on weston only SDL 3 takes the keys, as the README says"

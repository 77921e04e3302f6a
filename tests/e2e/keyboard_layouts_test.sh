#!/usr/bin/env bash
# With the player's keyboard layout, the game gets the same keys as it starts by itself in a
# Wayland session (a Wayland client) as it gets as an X11 client through Xwayland: on KWin
# (compositor_lib.sh) with German, French, and US and Russian with Russian active, the same
# physical keys pressed in the menu (the 26 letter keys of a US keyboard and the key right of L),
# then Backspace, Up, Down and Escape, must reach the game as the same SDL key codes on both,
# Escape must end it with status 0, and the layout must show in those key codes, which are what
# the game reads: y and z swapped in German, a and q in French, Cyrillic letters in Russian on
# SDL 2 (SDL 3 gives a layout of another alphabet the US keys). What the game does with a letter
# of another alphabet (nothing) is the same on both. The game takes no text: no text event may
# come.
# Usage: keyboard_layouts_test.sh <meteorkeys-binary> <repository-root>
# Needs METEORKEYS_KEY_PROBE (the test runner sets it).
set -euo pipefail
# The texts are compared letter by letter.
export LC_ALL=C.UTF-8

# Each layout, and the characters whose key codes the keys a, q, y, z and ; of a US keyboard give
# in it; then those of SDL 3 where they differ.
layouts=(
  "de aqzyö"
  "fr qaywm"
  "us,ru:1 фйняж aqyz;"
)
keys=(a b c d e f g h i j k l m n o p q r s t u v w x y z semicolon BackSpace Up Down)

binary=$(realpath "$1")
root=$(realpath "$2")

if [ -n "${METEORKEYS_LAYOUTS_INNER:-}" ]; then
  scratch=$3
  layout=$4
  client=$5
  # shellcheck source-path=SCRIPTDIR source=play_lib.sh
  source "$(dirname "$0")/play_lib.sh"
  # shellcheck source-path=SCRIPTDIR source=compositor_lib.sh
  source "$(dirname "$0")/compositor_lib.sh"
  trap 'stopProgram; stopCompositor' EXIT
  startCompositor kwin 1 "$layout"
  clientEnvironment "$client"
  startProbedProgram "$scratch/keys"
  focusProbedProgram "$scratch/keys"
  : >"$scratch/keys.before"
  while [ "$(wc -l <"$scratch/keys")" -ne "$(wc -l <"$scratch/keys.before")" ]; do
    cp "$scratch/keys" "$scratch/keys.before"
    sleep 0.5
  done
  for key in "${keys[@]}"; do
    press "$key"
    sleep 0.05
  done
  # Every key has come through once the key-downs stop growing.
  wanted=$(($(grep -c '^down ' "$scratch/keys.before") + ${#keys[@]}))
  deadline=$((SECONDS + 30))
  while [ "$(grep -c '^down ' "$scratch/keys")" -lt "$wanted" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.2
  done
  # What came after the keys that made sure of the focus.
  tail -n +"$(($(wc -l <"$scratch/keys.before") + 1))" "$scratch/keys" >"$scratch/keys.pressed"
  press Escape
  waitForExit 30
  if [ "$status" != 0 ]; then
    fail "Escape in the menu ended the game with status $status: $(head -c 600 "$errors")"
  fi
  [ "$failures" -eq 0 ] || exit 1
  exit 0
fi
[ -z "${METEORKEYS_LAYOUTS_INNER:-}" ] || exit 1

for tool in xvfb-run xdotool timeout; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is not installed (make test-packages installs it)" >&2; exit 1; }
done
if [ -z "${METEORKEYS_KEY_PROBE:-}" ] || [ ! -f "$METEORKEYS_KEY_PROBE" ]; then
  echo "FAIL: METEORKEYS_KEY_PROBE must name the key probe built with the tests" >&2
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-layouts.XXXXXX")
keep=""
trap '[ -n "$keep" ] || rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The key codes of the key-downs in a run, one line. A key code of a character is its code point.
codesOf() { awk '$1 == "down" { printf "%s%s", sep, $2; sep = " " } END { print "" }' "$1"; }
characterOf() { printf '%b' "\\U$(printf '%08x' "$1")"; }

declare -A drivers
for entry in "${layouts[@]}"; do
  read -r layout typed typedOnSdl3 <<<"$entry"
  for client in default x11; do
    name="${layout//[,:]/-}-$client"
    mkdir -p "$scratch/$name"
    status=0
    METEORKEYS_LAYOUTS_INNER=1 timeout -k 10 120 \
      xvfb-run -a -s "-noreset -screen 0 1280x720x24" bash "$0" "$binary" "$root" \
      "$scratch/$name" "$layout" "$client" || status=$?
    if [ "$status" -ne 0 ]; then
      fail "$layout, $client client: the run failed (status $status)"
      continue
    fi
    driver=$(awk '$1 == "driver" { print $2; exit }' "$scratch/$name/keys")
    sdl=$(awk '$1 == "sdl" { print $2; exit }' "$scratch/$name/keys")
    # The game asks SDL for Wayland first in a Wayland session, on SDL 2 and SDL 3 alike.
    wantedDriver=wayland
    [ "$client" = default ] || wantedDriver=$client
    [ "$driver" = "$wantedDriver" ] ||
      fail "$layout, $client client: SDL $sdl took the $driver video driver, not $wantedDriver"
    drivers[$client]=$driver
  done
  [ "$failures" -eq 0 ] || continue
  byItself=$(codesOf "$scratch/${layout//[,:]/-}-default/keys.pressed")
  x11=$(codesOf "$scratch/${layout//[,:]/-}-x11/keys.pressed")
  for codes in "$byItself" "$x11"; do
    count=$(wc -w <<<"$codes")
    [ "$count" -eq "${#keys[@]}" ] ||
      fail "$layout: ${#keys[@]} keys pressed, $count reached the game"
  done
  if [ "$byItself" != "$x11" ]; then
    fail "$layout: the keys reach the game as other key codes as it starts by itself" \
      "(${drivers[default]}) than as an X11 client: $byItself; X11: $x11"
  fi
  # The last three: Backspace, Up and Down as SDL names them, whatever the layout.
  read -r -a codes <<<"$byItself"
  tailCodes="${codes[*]: -3}"
  [ "$tailCodes" = "8 1073741906 1073741905" ] ||
    fail "$layout: Backspace, Up and Down reached the game as $tailCodes"
  # a, q, y, z and ; gave the key codes of what the layout has on those keys.
  wanted=$typed
  if [ -n "$typedOnSdl3" ] &&
    awk -v v="$sdl" 'BEGIN { split(v, p, "."); exit !(p[2] > 32 || (p[2] == 32 && p[3] >= 50)) }'; then
    wanted=$typedOnSdl3
  fi
  seen=""
  for index in 0 16 24 25 26; do
    seen+=$(characterOf "${codes[$index]}")
  done
  [ "$seen" = "$wanted" ] ||
    fail "$layout: the keys a, q, y, z and ; gave the key codes of \"$seen\", not \"$wanted\""
  for client in default x11; do
    ! grep -q '^text ' "$scratch/${layout//[,:]/-}-$client/keys.pressed" ||
      fail "$layout, $client client: text events came: $(grep '^text ' \
        "$scratch/${layout//[,:]/-}-$client/keys.pressed" | head -c 200)"
  done
  letters=$(printf '%s\n' "${codes[@]:0:27}" | awk '$1 >= 97 && $1 <= 122' | wc -l)
  echo "$layout: the same ${#keys[@]} key codes as the game starts (SDL $sdl, ${drivers[default]})" \
    "and as an X11 client, $letters of the 27" \
    "character keys a to z; a, q, y, z and ; gave \"$seen\""
done
if [ "$failures" -ne 0 ]; then
  keep=yes
  echo "FAIL: key codes and texts kept in $scratch" >&2
  exit 1
fi
echo "PASS: German, French and Russian keys reach the game alike as it starts and on X11"

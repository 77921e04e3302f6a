#!/usr/bin/env bash
# Plays the real game on a Wayland desktop that players run (compositor_lib.sh: sway, KWin or
# mutter, each nested in an Xvfb of the output's size, or a headless mutter with a monitor of
# that size) at output scales a laptop uses, once as
# the game starts by itself in such a session and once as an X11 client through Xwayland (what
# SDL_VIDEODRIVER=x11 gives), and holds every run against the game under openbox on an Xvfb of
# the same size. Each run checks:
# - which video driver SDL took: Wayland by default, on SDL 2 and SDL 3 alike, X11 when asked
#   for;
# - the renderer's size: the output's own pixels for a Wayland window, the size of Xwayland's
#   screen for an X11 one (the output's points where the desktop magnifies X11 programs);
# - that the picture fills the output: the menu, shrunk to a thumbnail, is the reference's;
# - the menu's title and items, the HUD and the typed-word box against the reference: in a
#   picture drawn at the output's own pixels at most 2 % of their ink differs (a magnified one
#   is only measured, and the figure printed);
# - that a letter reaches the game (it targets an asteroid), and Escape: back to the menu and
#   out, with status 0.
# Usage: desktops.sh <meteorkeys-binary> <repository-root> sway|kwin|mutter [RUN...]
# A RUN is SCALE/CLIENT[/WxH[/DECORATIONS]]: the output scale, the client (default; x11 or
# wayland, as SDL_VIDEODRIVER asks), the output's size (1920 x 1080 unless given or empty), and
# on KWin its decorations (breeze unless given, or none: no decoration plugin). Without runs:
# scale 1 on 1280 x 720 and one fractional scale on 1920 x 1080 (nested mutter: 2, as its window
# shows a fractional output's points), each with both clients; on KWin the game also as it
# starts by itself with no decoration plugin, and on sway a Wayland window at 1.25. A nested
# mutter skips the fractional scales it cannot show.
# Needs METEORKEYS_WORDS, METEORKEYS_READ_SCREEN, METEORKEYS_OUTPUT_PROBE and
# METEORKEYS_KEY_PROBE (the test runner sets them).
set -euo pipefail

# Of a part's inked pixels, stars left out, the share that may differ from the reference where
# the picture is drawn at the output's pixels (as in screen_sizes_test.sh).
mostDiffering=2
# The menu shrunk to 1/16 of its width and height: stars fall to faint dots and the menu's text
# to grey bars, and the same picture drawn sharp or magnified gives about the same thumbnail
# (root mean square of the difference, 0 to 1: 0.002 and 0.019 on 1920 x 1080), but one cut,
# drawn in a corner or shifted by 24 pixels does not (0.07 to 0.09).
mostThumbnailDifference=0.04

binary=$(realpath "$1")
root=$(realpath "$2")
compositor=${3:-}

# The ink of the menu's title: the mean brightness of its area, in millionths.
titleInk() {
  local width height
  read -r width height < <(identify -format '%w %h' "$1")
  convert "$1" -crop "${width}x$((height * 220 / 1080))+0+$((height * 100 / 1080))" +repage \
    -colorspace gray -format '%[fx:mean]' info: | awk '{ printf "%d\n", $1 * 1000000 }'
}

if [ -n "${METEORKEYS_DESKTOPS_INNER:-}" ]; then
  scratch=$4
  read -r outputScale client decorations reference <<<"$5"
  # shellcheck source-path=SCRIPTDIR source=screen_lib.sh
  source "$(dirname "$0")/screen_lib.sh"
  # shellcheck source-path=SCRIPTDIR source=compositor_lib.sh
  source "$(dirname "$0")/compositor_lib.sh"
  keys=$scratch/keys

  if [ "$client" = reference ]; then
    # The game under openbox on a bare X server, as on an X11 desktop, with a session bus of
    # its own: a menu and the game's first picture.
    trap 'stopKeyPresser; stopProgram; stopDesktop; stopSessionBus' EXIT
    startSessionBus
    captureScreens 1 0 openbox 1 || exit 1
    if [ "$outputSize" != "$screenWidth $screenHeight" ] || [ "$quitStatus" != 0 ]; then
      fail "the reference run drew ${outputSize:-nothing} and quit with status $quitStatus:" \
        "$(head -c 600 "$errors")"
    fi
    [ "$failures" -eq 0 ] || exit 1
    exit 0
  fi

  trap 'stopKeyPresser; stopProgram; stopCompositor' EXIT
  readWords
  compositorDecorations=$decorations
  startCompositor "$compositor" "$outputScale"
  clientEnvironment "$client"
  gameEnvironment+=("LD_PRELOAD=$METEORKEYS_OUTPUT_PROBE:$METEORKEYS_KEY_PROBE"
    "METEORKEYS_OUTPUT_SIZE_FILE=$scratch/output.sizes" "METEORKEYS_KEY_FILE=$keys")
  (cd "$root" && exec env "${gameEnvironment[@]}" "$binary") >"$log" 2>"$errors" &
  program=$!

  # The driver SDL took, once the first events are read.
  deadline=$((SECONDS + 60))
  until driver=$(awk '$1 == "driver" { print $2; exit }' "$keys" 2>/dev/null) && [ -n "$driver" ]; do
    if ! kill -0 "$program" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      fail "the game read no events within 60 s: $(head -c 600 "$errors")"
      exit 1
    fi
    sleep 0.2
  done
  # The game asks SDL for Wayland first in a Wayland session, on SDL 2 and SDL 3 alike.
  read -r _ sdl < <(awk '$1 == "sdl"' "$keys")
  read -r _ sdl3 < <(awk '$1 == "sdl3"' "$keys") || true
  [ -z "${sdl3:-}" ] || sdl="$sdl on SDL $sdl3"
  expectedDriver=wayland
  [ "$client" = default ] || expectedDriver=$client
  [ "$driver" = "$expectedDriver" ] ||
    fail "SDL $sdl took the $driver video driver, not $expectedDriver"
  expectedSize="$screenWidth $screenHeight"
  [ "$driver" != x11 ] || expectedSize="$xwaylandWidth $xwaylandHeight"

  # A desktop full-screen window takes its size from the desktop after it is made, and the
  # renderer follows.
  deadline=$((SECONDS + 60))
  while :; do
    noteOutputSize
    [ "$outputSize" != "$expectedSize" ] || break
    if ! kill -0 "$program" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      fail "the renderer draws ${outputSize:-no} pixels where ${expectedSize/ / x } belong" \
        "($compositor, scale $outputScale, $driver): $(head -c 600 "$errors")"
      exit 1
    fi
    sleep 0.1
  done

  # The first frames take a while to reach the screen of a busy machine; then one more. The
  # menu is there once its title has half the ink of the reference's (a picture the desktop
  # magnifies blurs the stars, and the screen reader's count of them, too much to wait for).
  titleInReference=$(titleInk "$reference/menu1.png")
  deadline=$((SECONDS + 60))
  while :; do
    shoot menu0 || exit 1
    [ "$(titleInk "$scratch/menu0.png")" -lt "$((titleInReference / 2))" ] || break
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "the menu's title did not show within 60 s"
      exit 1
    fi
    sleep 0.5
  done
  sleep 0.3
  shoot menu1 || exit 1

  # Return on "New Game" until the game view shows: the menu's title has gone from its place.
  deadline=$((SECONDS + 60))
  while :; do
    press Return
    sleep 0.5
    shoot game0 || exit 1
    if [ "$(titleInk "$scratch/game0.png")" -lt "$(($(titleInk "$scratch/menu1.png") / 4))" ]; then
      break
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "Return on \"New Game\" did not start a game within 60 s"
      exit 1
    fi
    xdotool windowfocus "$compositorWindow" >/dev/null 2>&1 || true
  done
  # The HUD and the typed-word box once the game has settled into its first frames.
  sleep 0.5
  shoot game0 || exit 1

  # The first asteroid comes two seconds into the game.
  sleep 2
  targetLetter=$(targetAnAsteroid)
  [ -n "$targetLetter" ] || fail "no first letter of the game's words targeted an asteroid" \
    "($(awk '$1 == "down" && $2 >= 97 && $2 <= 122' "$keys" | wc -l) letters reached SDL)"

  quitByEscapes
  escapes=$(awk '$1 == "down" && $2 == 27' "$keys" | wc -l)
  if [ "$quitStatus" != 0 ]; then
    fail "Escape to the menu and out ended the game with status $quitStatus ($escapes Escapes" \
      "reached SDL): $(head -c 600 "$errors")"
  fi
  stopCompositor

  # The thumbnails of the menu, and the parts against the reference's.
  convert "$scratch/menu1.png" -resize 6.25% "$scratch/menu1-small.png"
  convert "$reference/menu1.png" -resize 6.25% "$scratch/reference-small.png"
  thumbnail=$(compare -metric RMSE "$scratch/menu1-small.png" "$scratch/reference-small.png" \
    null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p') || true
  if [ -z "$thumbnail" ] ||
    awk -v d="$thumbnail" -v most="$mostThumbnailDifference" 'BEGIN { exit !(d > most) }'; then
    fail "the menu does not fill the output as on X11: its thumbnail differs by ${thumbnail:-?}" \
      "(at most $mostThumbnailDifference)"
  fi
  sharp=no
  [ "$outputSize" != "$screenWidth $screenHeight" ] || sharp=yes
  measured=()
  partsOff() {
    local shot=$1 against=$2 part inked differing percent
    shift 2
    timeout 60 "$METEORKEYS_READ_SCREEN" --same-as "$reference/$against.png" \
      "$scratch/$shot.png" >"$scratch/$shot.same" ||
      { fail "the screen reader could not hold $shot.png against the reference"; return; }
    for part in "$@"; do
      read -r _ _ inked differing percent < <(awk -v part="$part" '$1 == "same" && $2 == part' \
        "$scratch/$shot.same") || true
      if [ -z "${percent:-}" ] || [ "$inked" -eq 0 ]; then
        fail "$shot.png: no $part where the reference has it"
        continue
      fi
      measured+=("$part $percent %")
      if [ "$sharp" = yes ] &&
        awk -v p="$percent" -v most="$mostDiffering" 'BEGIN { exit !(p > most) }'; then
        fail "$shot.png: the $part differs from the X11 picture in $differing of its $inked" \
          "inked pixels ($percent %), drawn at the output's pixels"
      fi
    done
  }
  partsOff menu1 menu1 title items
  partsOff game0 game0 hud box

  [ "$failures" -eq 0 ] || exit 1
  drawn="magnified by the desktop"
  [ "$sharp" = no ] || drawn="its own pixels"
  off=$(printf '%s, ' "${measured[@]}")
  desktop=$compositor
  if [ "$compositor" = kwin ]; then
    desktop="$compositor (with Breeze)"
    [ "$decorations" != none ] || desktop="$compositor (no decoration plugin)"
  fi
  [ "$compositor" != mutter ] || desktop="$compositor ($(mutterMode))"
  echo "$desktop at scale $outputScale, $client client: SDL $sdl, $driver, renderer" \
    "${outputSize/ / x } on a $screenWidth x $screenHeight output ($drawn); thumbnail" \
    "$thumbnail; text off: ${off%, }; \"$targetLetter\" targeted an asteroid; Escape quit" \
    "with status 0"
  exit 0
fi
# A fault of the shell itself (an expansion that fails) ends only the command it is in.
[ -z "${METEORKEYS_DESKTOPS_INNER:-}" ] || exit 1

# shellcheck source-path=SCRIPTDIR source=compositor_lib.sh
source "$(dirname "$0")/compositor_lib.sh"
case "$compositor" in
  sway | kwin) fractional=1.5 ;;
  mutter)
    mode=$(mutterMode) || exit 1
    fractional=1.5
    [ "$mode" = headless ] || fractional=2
    ;;
  *)
    echo "usage: $0 <meteorkeys-binary> <repository-root> sway|kwin|mutter [SCALE/CLIENT[/WxH]...]" >&2
    exit 2
    ;;
esac
runs=("${@:4}")
if [ "${#runs[@]}" -eq 0 ]; then
  # Scale 1 on an output of another size than the 1920 x 1080 the window asks for, where a
  # window left out of full screen shows; the fractional scale on 1920 x 1080, which 1.5 turns
  # into whole points. KWin without a decoration plugin asks a Wayland window to decorate
  # itself, where SDL 3 before 3.2.18 hangs unless kept from libdecor. On sway also a Wayland
  # window at 1.25, SDL_VIDEODRIVER's own way.
  runs=(1/default/1280x720 1/x11/1280x720 "$fractional/default" "$fractional/x11")
  [ "$compositor" != kwin ] || runs+=("$fractional/default//none")
  [ "$compositor" != sway ] || runs+=(1.25/wayland)
fi

for tool in xvfb-run xdotool import convert compare identify openbox timeout xprop xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed (make test-packages installs it)" >&2
    exit 1
  fi
done
for tool in "${METEORKEYS_WORDS:-}" "${METEORKEYS_READ_SCREEN:-}" "${METEORKEYS_OUTPUT_PROBE:-}" \
  "${METEORKEYS_KEY_PROBE:-}"; do
  if [ -z "$tool" ] || [ ! -f "$tool" ]; then
    echo "FAIL: METEORKEYS_WORDS, METEORKEYS_READ_SCREEN, METEORKEYS_OUTPUT_PROBE and" \
      "METEORKEYS_KEY_PROBE must name the tools built with the tests" >&2
    exit 1
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-desktops.XXXXXX")
keep=""
trap '[ -n "$keep" ] || rm -rf "$scratch"' EXIT
failed=()
names=()
# One X server for each run; the reference for a size is run before the first run on it.
runOne() {
  local name=$1 size=$2 limit=$3 what=$4 status=0
  mkdir -p "$scratch/$name"
  METEORKEYS_DESKTOPS_INNER=1 timeout -k 10 "$limit" \
    xvfb-run -a -s "-noreset -screen 0 ${size}x24" bash "$0" "$binary" "$root" "$compositor" \
    "$scratch/$name" "$what $scratch/reference-$size" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAIL: $name took longer than $limit s" >&2
  fi
  return "$status"
}
for run in "${runs[@]}"; do
  IFS=/ read -r scale client size decorations <<<"$run"
  size=${size:-1920x1080}
  decorations=${decorations:-breeze}
  if [ "$compositor" = mutter ] && [ "$mode" = nested ] && [ "$scale" != 1 ] && [ "$scale" != 2 ]; then
    echo "== skipped: $compositor at output scale $scale: a nested mutter's window shows a" \
      "fractional output's points"
    continue
  fi
  # Seen with mutter 50.5 and SDL 3.4.18: the game's X11 window, full screen from the start, gets
  # the keys but never shows in the headless mutter's picture, which keeps the desktop; SDL's
  # window made full screen after it shows, and a plain Xlib window full screen from the start,
  # do show.
  if [ "$compositor" = mutter ] && [ "$mode" = headless ] && [ "$client" = x11 ]; then
    echo "== skipped: $compositor (headless) at output scale $scale, x11 client: the game's" \
      "full-screen X11 window does not reach a headless mutter's screen cast"
    continue
  fi
  if [ ! -d "$scratch/reference-$size" ]; then
    echo "== the reference: openbox on a $size screen"
    if ! runOne "reference-$size" "$size" 300 "1 reference -"; then
      keep=yes
      echo "FAIL: the reference run on $size failed; kept in $scratch" >&2
      exit 1
    fi
  fi
  name="$compositor-$scale-$client-$size"
  what="$compositor at output scale $scale on a $size output, $client client"
  if [ "$compositor" = kwin ]; then
    name+="-$decorations"
    what+=", decorations: $decorations"
  fi
  names+=("$name")
  echo "== $what"
  runOne "$name" "$size" 400 "$scale $client $decorations" || failed+=("$name")
done
if [ "${#failed[@]}" -ne 0 ]; then
  keep=yes
  echo "FAIL: ${failed[*]}; screenshots and readings kept in $scratch" >&2
  exit 1
fi
echo "PASS: $compositor: ${names[*]}"

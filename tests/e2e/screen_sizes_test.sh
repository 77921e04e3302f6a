#!/usr/bin/env bash
# Plays the real game on screens and desktops where its 1920 x 1080 layout is drawn at another
# size, each under its own Xvfb, and reads the screenshots:
# - the renderer draws as many pixels as the screen has, once the window manager has resized
#   the window (X11) or the compositor has told the game its output scale (Wayland), and on X11
#   the window covers the whole screen from its top-left corner, also with no window manager;
# - in the menu, at least 95 of the 110 small stars lit in every screenshot, each the size a
#   1 x 1 star takes at that scale (one pixel when the layout is shrunk, a 2 x 2 block at twice
#   the size), where a picture drawn thinner than a pixel, or magnified by the compositor, loses
#   and blurs them;
# - over a game's first seconds, with one asteroid targeted, every asteroid label frame and the
#   typed-word box with four whole sides;
# - the HUD's "Score: 0" exactly as SDL_ttf renders it at the screen's point size, round(32 x
#   scale), and at twice the size not the 1920 x 1080 text magnified into 2 x 2 blocks;
# - where a run is held against openbox on the same screen, the menu's labels, the HUD and the
#   typed-word box the same as there;
# - Escape back to the menu and out, with status 0.
# Desktop $3: x11 (the default), openbox managing the full-screen window on 1366 x 768 and
# 3840 x 2160 screens, then the bare X server on each, with nothing to manage the window (xinit
# or startx with the game alone, as kiosks and arcade cabinets run it), held against openbox on
# that screen; or wayland, the game a native Wayland client of weston at output scale 2 on
# 3840 x 2160 (a HiDPI laptop at 200 %) and on 1920 x 1080 (a desktop of 960 x 540 points), the
# latter held against openbox on 1920 x 1080.
# Usage: screen_sizes_test.sh <meteorkeys-binary> <repository-root> [x11|wayland]
# Needs METEORKEYS_WORDS, METEORKEYS_READ_SCREEN and METEORKEYS_OUTPUT_PROBE (the test runner
# sets them).
set -euo pipefail

# Each run: the desktop, its output scale, the screen, the time the run may take (a large screen
# on a software renderer is slow, and a stuck game must not hang the test), and what it is for:
# judged alone, a reference for later runs, or judged and held against the reference run on
# that screen.
case "${METEORKEYS_SCREEN_SIZES_INNER:+inner}${3:-x11}" in
  inner*) ;;
  x11)
    runs=(
      "openbox 1 1366x768 180 judged"
      "openbox 1 3840x2160 300 judged"
      "x11 1 1366x768 180 compared"
      "x11 1 3840x2160 300 compared"
    )
    ;;
  wayland)
    runs=(
      "wayland 2 3840x2160 360 judged"
      "openbox 1 1920x1080 90 reference"
      "wayland 2 1920x1080 180 compared"
    )
    ;;
  *)
    echo "usage: $0 <meteorkeys-binary> <repository-root> [x11|wayland]" >&2
    exit 2
    ;;
esac

# In every menu screenshot. At 1920 x 1080 the menu's text hides up to about seven of the 110
# and a slow frame keeps a few more just above the top edge (102 to 110 seen there); a picture
# that loses the stars drawn thinner than a pixel shows about half of them.
fewestStars=95
menuCount=10
# A star that leaves at the bottom comes back just above the top edge, so a frame that took
# longer than 0.4 s (a stalled machine: 80 layout rows at 0.2 pixels a millisecond) brings
# the stars it moved past the bottom back all out of sight at once, and leaves that band at
# the top empty. Such a screenshot says nothing about drawing; at least half must be judged.
stalledTopGap=80
# The game screenshots show some 20 label frames between them at 1920 x 1080 (fewer on a large
# screen, which takes longer to shoot); fewer than this means the picture was not read.
fewestLabels=3
# Text magnified twice has all its grey edge pixels in 2 x 2 blocks, SDL_ttf's own rendering at
# twice the size almost none: half tells them apart with room to spare.
mostHudBlocks=50
gameSeconds=11
# Of a part's inked pixels, stars left out, the share that may differ from the reference: a star
# under the edge of a letter changes a pixel or two. The layout drawn at half the size and
# magnified back differs in most of them.
mostDiffering=2

binary=$(realpath "$1")
root=$(realpath "$2")

if [ -n "${METEORKEYS_SCREEN_SIZES_INNER:-}" ]; then
  scratch=$3
  read -r desktopName outputScale role reference <<<"$4"
  # shellcheck source-path=SCRIPTDIR source=screen_lib.sh
  source "$(dirname "$0")/screen_lib.sh"
  trap 'stopKeyPresser; stopProgram; stopDesktop' EXIT

  if [ "$role" = reference ]; then
    # A menu and the game's first picture are all a later run is held against.
    captureScreens 1 0 "$desktopName" "$outputScale" || exit 1
    if [ "$outputSize" != "$screenWidth $screenHeight" ] || [ "$quitStatus" != 0 ]; then
      fail "the reference run drew ${outputSize:-nothing} and quit with status $quitStatus:" \
        "$(head -c 600 "$errors")"
    fi
    [ "$failures" -eq 0 ] || exit 1
    exit 0
  fi

  if ! captureScreens "$menuCount" "$gameSeconds" "$desktopName" "$outputScale"; then
    exit 1
  fi
  size=$(awk '$1 == "screen" { print $2 "x" $3 }' "$scratch/game0.txt")
  scale=$(seen game0 scale)

  if [ "$outputSize" != "$screenWidth $screenHeight" ]; then
    fail "the renderer draws ${outputSize:-nothing} pixels on a $screenWidth x $screenHeight" \
      "screen ($desktopName, output scale $outputScale): the picture is magnified or cut"
  fi

  judged=()
  for shot in "${menuShots[@]}"; do
    stars=$(seen "$shot" stars)
    gap=$(seen "$shot" star_top_gap)
    if [ "$gap" -gt "$stalledTopGap" ]; then
      echo "menu $shot.png not judged: $stars stars and none in the top $gap layout rows," \
        "the game stalled"
      continue
    fi
    judged+=("$stars")
    if [ "$stars" -lt "$fewestStars" ]; then
      fail "menu $shot.png: only $stars of the 110 small stars lit as stars of their size" \
        "(at least $fewestStars expected; $(seen "$shot" other_white) other white shapes)"
    fi
  done
  if [ $((2 * ${#judged[@]})) -lt "${#menuShots[@]}" ]; then
    fail "the game stalled in $((${#menuShots[@]} - ${#judged[@]})) of ${#menuShots[@]} menu" \
      "screenshots: too few left to count the stars in"
  fi

  labels=0
  targets=0
  for shot in "${gameShots[@]}"; do
    boxes=$(framesIn "$shot" box)
    if [ "$boxes" -ne 1 ]; then
      fail "game $shot.png: $boxes typed-word boxes where one belongs"
    fi
    labels=$((labels + $(framesIn "$shot" label)))
    targets=$((targets + $(framesIn "$shot" target)))
    # One line per frame with a side not wholly drawn, in the game's terms.
    while IFS= read -r problem; do
      fail "game $shot.png: $problem"
    done < <(awk '
      $1 == "frame" {
        what = $2 == "box" ? "typed-word box" : $2 == "target" ? "targeted asteroid label frame" : "asteroid label frame"
        broken = ""
        for (i = 7; i < NF; i += 2) {
          if ($(i + 1) != "-" && $(i + 1) + 0 < 100) {
            broken = broken (broken == "" ? "" : ", ") $i " side " $(i + 1) " % drawn"
          }
        }
        if (broken != "") print what " at (" $3 ", " $4 "), " $5 " x " $6 ": " broken
      }' "$scratch/$shot.txt")
  done
  if [ "$labels" -lt "$fewestLabels" ]; then
    fail "only $labels asteroid label frames in ${#gameShots[@]} game screenshots"
  fi
  if [ -n "$targetLetter" ] && [ "$targets" -eq 0 ]; then
    fail "\"$targetLetter\" targeted an asteroid, but no screenshot shows a targeted label frame"
  fi

  # The HUD at the start of the game, before asteroids come near its corner.
  hudGrey=$(seen game0 hud_grey)
  hudBlocks=$(seen game0 hud_blocks)
  if [ "$hudGrey" -lt 20 ]; then
    fail "game game0.png: no HUD text in the bottom-right corner ($hudGrey grey pixels)"
  elif awk -v s="$scale" 'BEGIN { exit !(s >= 2) }' && [ "$hudBlocks" -ge "$mostHudBlocks" ]; then
    fail "game game0.png: the HUD's text is magnified, $hudBlocks % of its grey edges in 2 x 2" \
      "blocks (SDL_ttf's own text at twice the size: $(seen game0 reference_blocks) %)"
  fi
  read -r _ points result _ < <(awk '$1 == "score_text"' "$scratch/game0.txt") || true
  if [ "$result" != found ]; then
    fail "game game0.png: the HUD's \"Score: 0\" is not SDL_ttf's picture of it at $points pt" \
      "(round(32 x $scale)) anywhere in the bottom-right corner"
  fi

  # The parts that chance does not change, against the same parts of the reference run: its
  # menu for the menu's labels, its first game picture for the HUD and the typed-word box.
  sameness=""
  if [ "$role" = compared ]; then
    worst=0
    compare() {
      local shot=$1 against=$2 part
      shift 2
      timeout 60 "$METEORKEYS_READ_SCREEN" --same-as "$reference/$against.png" \
        "$scratch/$shot.png" >"$scratch/$shot.same" ||
        { fail "the screen reader could not hold $shot.png against the reference"; return; }
      for part in "$@"; do
        read -r _ _ inked differing percent < <(awk -v part="$part" '$1 == "same" && $2 == part' \
          "$scratch/$shot.same") || true
        if [ -z "${percent:-}" ] || [ "$inked" -eq 0 ]; then
          fail "$shot.png: no $part where the reference has it"
        elif awk -v p="$percent" -v most="$mostDiffering" 'BEGIN { exit !(p > most) }'; then
          fail "$shot.png: the $part differs from the picture under openbox on this screen in" \
            "$differing of its $inked inked pixels ($percent %)"
        fi
        worst=$(awk -v p="${percent:-0}" -v w="$worst" 'BEGIN { print (p > w ? p : w) }')
      done
    }
    for shot in "${menuShots[@]}"; do
      compare "$shot" menu1 title items
    done
    compare game0 game0 hud box
    sameness="; menu labels, HUD and box as under openbox (at most $worst % of their ink differing)"
  fi

  if [ "$quitStatus" != 0 ]; then
    fail "Escape to the menu and out ended the game with status $quitStatus: $(head -c 600 "$errors")"
  fi
  if [ "$failures" -ne 0 ]; then
    exit 1
  fi
  placed=""
  if [ "$desktopName" != wayland ]; then
    read -r x y w h <<<"$windowPlace"
    placed="window $w x $h at ($x, $y), "
  fi
  echo "$size ($desktopName, scale $outputScale): ${placed}renderer ${outputSize/ / x }; stars" \
    "$(printf '%s\n' "${judged[@]}" | sort -n | sed -n '1p;$p' | paste -sd-)" \
    "in ${#judged[@]} menu screenshots; $labels label frames (targeted: $targets)" \
    "and the typed-word box whole in ${#gameShots[@]} game screenshots; \"Score: 0\" at" \
    "$points pt$sameness"
  exit 0
fi

for tool in xvfb-run xdotool import openbox timeout xprop xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed (make test-packages installs it)" >&2
    exit 1
  fi
done
for tool in "${METEORKEYS_WORDS:-}" "${METEORKEYS_READ_SCREEN:-}" "${METEORKEYS_OUTPUT_PROBE:-}"; do
  if [ -z "$tool" ] || [ ! -f "$tool" ]; then
    echo "FAIL: METEORKEYS_WORDS, METEORKEYS_READ_SCREEN and METEORKEYS_OUTPUT_PROBE must name" \
      "the tools built with the tests" >&2
    exit 1
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-screens.XXXXXX")
keep=""
trap '[ -n "$keep" ] || rm -rf "$scratch"' EXIT
failed=()
names=()
for entry in "${runs[@]}"; do
  read -r desktopName outputScale size limit role <<<"$entry"
  name="$size-$desktopName-$outputScale"
  names+=("$name")
  echo "== on a $size screen, $desktopName at output scale $outputScale ($role)"
  mkdir -p "$scratch/$name"
  status=0
  METEORKEYS_SCREEN_SIZES_INNER=1 timeout -k 5 "$limit" \
    xvfb-run -a -s "-noreset -screen 0 ${size}x24" bash "$0" "$binary" "$root" "$scratch/$name" \
    "$desktopName $outputScale $role $scratch/$size-openbox-1" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAIL: on a $size screen the run took longer than $limit s" >&2
  fi
  if [ "$status" -ne 0 ]; then
    failed+=("$name")
  fi
done
if [ "${#failed[@]}" -ne 0 ]; then
  keep=yes
  echo "FAIL: the picture is wrong on ${failed[*]}; screenshots and readings kept in $scratch" >&2
  exit 1
fi
echo "PASS: renderer size, stars, frames and HUD text on ${names[*]}"

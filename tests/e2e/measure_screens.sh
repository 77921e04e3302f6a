#!/usr/bin/env bash
# Measures how the game draws on screens of the given sizes and prints one line per size: the
# renderer's output size, the small stars lit in the menu (fewest and most over ten
# screenshots), the worst-drawn side of an asteroid label frame and of the typed-word box over
# a game's first seconds, the share of the HUD's grey text edges lying in 2 x 2 blocks (text
# magnified twice: 100 %; SDL_ttf's own rendering at twice the size is given beside it), and in
# how many game screenshots the HUD's "Score: 0" is exactly SDL_ttf's picture at round(32 x
# scale) points. Where the screen's shape is not 16:9, all of it is read in the layout's area
# between the black bars.
# Each size gets its own Xvfb screen with openbox, as screen_sizes_test.sh does; a size written
# wayland:S/WxH runs the game as a Wayland client of weston at output scale S instead.
# Usage: measure_screens.sh <meteorkeys-binary> <repository-root> [wayland:S/]<W>x<H>...
# Needs METEORKEYS_WORDS, METEORKEYS_READ_SCREEN and METEORKEYS_OUTPUT_PROBE naming the tools
# built with the tests (the test runner sets them; by hand: build/meteorkeys_words,
# build/tests/meteorkeys_read_screen and build/tests/libmeteorkeys_output_probe.so).
# The screenshots stay in the directory named at the end.
set -euo pipefail

if [ -n "${METEORKEYS_MEASURE_INNER:-}" ]; then
  binary=$1
  root=$2
  scratch=$3
  # shellcheck source-path=SCRIPTDIR source=screen_lib.sh
  source "$(dirname "$0")/screen_lib.sh"
  trap 'stopKeyPresser; stopProgram; stopDesktop' EXIT
  captureScreens 10 12 "$4" "$5" || true
  printf '%s\n' "${menuShots[@]}" >"$scratch/menu.list"
  printf '%s\n' "${gameShots[@]}" >"$scratch/game.list"
  echo "$quitStatus" >"$scratch/quit.status"
  echo "$outputSize" >"$scratch/output.size"
  exit 0
fi

if [ $# -lt 3 ]; then
  echo "usage: $0 <meteorkeys-binary> <repository-root> [wayland:S/]<W>x<H>..." >&2
  exit 2
fi
binary=$(realpath "$1")
root=$(realpath "$2")
shift 2
for tool in "${METEORKEYS_WORDS:-}" "${METEORKEYS_READ_SCREEN:-}" "${METEORKEYS_OUTPUT_PROBE:-}"; do
  if [ -z "$tool" ] || [ ! -f "$tool" ]; then
    echo "METEORKEYS_WORDS, METEORKEYS_READ_SCREEN and METEORKEYS_OUTPUT_PROBE must name the" \
      "tools built with the tests" >&2
    exit 2
  fi
done
out=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-measure.XXXXXX")

# The lowest percentage over the `worst` lines of frame kind $1 in the readings named after it,
# with the side and the frame's corner; "none" when no side of that kind could be judged.
worstOver() {
  local kind=$1
  shift
  awk -v kind="$kind" '
    $1 == "worst" && $2 == kind && $3 != "none" {
      if (best == "" || $3 + 0 < best + 0) { best = $3; where = $4 " (" $5 "," $6 ")" }
    }
    END { if (best == "") print "none"; else print best "% " where }' "$@"
}

# "B/N": of the N frames of kind $1 in the readings named after it, B have a side not whole.
brokenOver() {
  local kind=$1
  shift
  awk -v kind="$kind" '
    $1 == "frames" && $2 == kind { n += $3 }
    $1 == "frame" && $2 == kind {
      for (i = 8; i <= NF; i += 2) if ($i != "-" && $i + 0 < 100) { broken++; break }
    }
    END { print broken + 0 "/" n + 0 }' "$@"
}

row='%-10s %-11s %-7s %-17s %-27s %-27s %-22s %-9s %-15s %s\n'
# shellcheck disable=SC2059
printf "$row" screen renderer shots "stars lit" "label: worst side" "targeted: worst side" \
  "typed-word box: worst" "HUD 2x2" '"Score: 0" exact' quit
for screen in "$@"; do
  size=${screen##*/}
  desktopName=openbox
  outputScale=1
  if [[ "$screen" == */* ]]; then
    IFS=: read -r desktopName outputScale <<<"${screen%/*}"
    outputScale=${outputScale:-1}
  fi
  dir="$out/${screen//\//-}"
  mkdir -p "$dir"
  status=0
  METEORKEYS_MEASURE_INNER=1 timeout -k 5 300 xvfb-run -a -s "-noreset -screen 0 ${size}x24" \
    bash "$0" "$binary" "$root" "$dir" "$desktopName" "$outputScale" >"$dir/run.log" 2>&1 ||
    status=$?
  mapfile -t menus < <(sed 's/$/.txt/; s|^|'"$dir"'/|' "$dir/menu.list" 2>/dev/null || true)
  mapfile -t games < <(sed 's/$/.txt/; s|^|'"$dir"'/|' "$dir/game.list" 2>/dev/null || true)
  if [ "$status" -ne 0 ] || [ "${#menus[@]}" -eq 0 ] || [ ! -s "${menus[0]}" ] ||
    [ "${#games[@]}" -eq 0 ] || [ ! -s "${games[0]}" ]; then
    printf '%-10s run failed (status %s): %s\n' "$screen" "$status" \
      "$(grep -h FAIL "$dir/run.log" | head -n 2 | tr '\n' ' ')"
    continue
  fi
  # A screenshot after a stalled frame, with its top band empty, is left out as the test does.
  stars=$(awk '$1 == "stars" { n = $2 } $1 == "star_top_gap" && $2 <= 80 { print n }' \
    "${menus[@]}" | sort -n | sed -n '1p;$p' | paste -sd-)
  stalled=$(awk '$1 == "star_top_gap" && $2 > 80' "${menus[@]}" | wc -l)
  [ "$stalled" -eq 0 ] || stars="$stars ($stalled stalled)"
  labels="$(worstOver label "${games[@]}"), $(brokenOver label "${games[@]}")"
  targets="$(worstOver target "${games[@]}"), $(brokenOver target "${games[@]}")"
  box=$(worstOver box "${games[@]}")
  boxMissing=$(awk '$1 == "frames" && $2 == "box" && $3 == 0' "${games[@]}" | wc -l)
  [ "$boxMissing" -eq 0 ] || box="$box, none in $boxMissing"
  hud="$(awk '$1 == "hud_blocks" { print $2 }' "${games[0]}")% ($(awk '$1 == "reference_blocks" { print $2 }' "${games[0]}")%)"
  points=$(awk '$1 == "score_text" { print $2; exit }' "${games[0]}")
  found=$(awk '$1 == "score_text" && $3 == "found"' "${games[@]}" | wc -l)
  renderer=$(sed 's/ /x/' "$dir/output.size")
  # shellcheck disable=SC2059
  printf "$row" "$screen" "$renderer" "${#menus[@]}/${#games[@]}" "$stars" "$labels" "$targets" \
    "$box" "$hud" "$found/${#games[@]} at $points pt" "$(cat "$dir/quit.status")"
done
cat <<EXPLAINED
renderer: the renderer's output size in pixels when the game quit; one other than the screen's
is magnified or cut. shots: menu/game screenshots. stars lit: fewest-most small stars of the
right size over the menu screenshots (of 110). worst side: the least-drawn side of any frame in
the game screenshots, in percent, at the frame's corner; B/N: B of the N frames seen have a side
not whole. HUD 2x2: the share of the HUD's grey text edges in uniform 2 x 2 blocks (SDL_ttf's
own 64 pt text beside it); text magnified twice gives 100%. "Score: 0" exact: game screenshots
holding SDL_ttf's picture at round(32 x scale) points. quit: the exit status after Escape.
EXPLAINED
echo "screenshots and readings in $out"

#!/usr/bin/env bash
# Measures how the game draws on screens of the given sizes and prints one line per size: the
# small stars lit in the menu (fewest and most over ten screenshots), the worst-drawn side of
# an asteroid label frame and of the typed-word box over a game's first seconds, the share of
# the HUD's grey text edges lying in 2 x 2 blocks (text magnified twice: 100 %; SDL_ttf's own
# rendering at twice the size is given beside it), and in how many game screenshots the HUD's
# "Score: 0" is exactly SDL_ttf's picture at round(32 x scale) points.
# Each size gets its own Xvfb screen with openbox, as menu_test.sh and screen_sizes_test.sh do.
# Usage: measure_screens.sh <meteorkeys-binary> <repository-root> <W>x<H>...
# Needs METEORKEYS_WORDS and METEORKEYS_READ_SCREEN naming the tools built with the tests (the
# test runner sets them; by hand: build/meteorkeys_words and build/tests/meteorkeys_read_screen).
# The screenshots stay in the directory named at the end.
set -euo pipefail

if [ -n "${METEORKEYS_MEASURE_INNER:-}" ]; then
  binary=$1
  root=$2
  scratch=$3
  # shellcheck source-path=SCRIPTDIR source=screen_lib.sh
  source "$(dirname "$0")/screen_lib.sh"
  trap 'stopProgram; stopWindowManager' EXIT
  captureScreens 10 12 || true
  printf '%s\n' "${menuShots[@]}" >"$scratch/menu.list"
  printf '%s\n' "${gameShots[@]}" >"$scratch/game.list"
  echo "$quitStatus" >"$scratch/quit.status"
  exit 0
fi

if [ $# -lt 3 ]; then
  echo "usage: $0 <meteorkeys-binary> <repository-root> <W>x<H>..." >&2
  exit 2
fi
binary=$(realpath "$1")
root=$(realpath "$2")
shift 2
for tool in "${METEORKEYS_WORDS:-}" "${METEORKEYS_READ_SCREEN:-}"; do
  if [ -z "$tool" ] || [ ! -x "$tool" ]; then
    echo "METEORKEYS_WORDS and METEORKEYS_READ_SCREEN must name the tools built with the tests" >&2
    exit 2
  fi
done
out=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-measure.XXXXXX")

# The lowest percentage and where it was, over the `worst` lines of kind $2 in the shots listed
# in $1 (a list of .txt files); "none" when no side of that kind could be judged.
worstOver() {
  local kind=$1
  shift
  awk -v kind="$kind" '
    $1 == "worst" && $2 == kind && $3 != "none" {
      if (best == "" || $3 + 0 < best + 0) { best = $3; where = $4 " at (" $5 ", " $6 ")" }
    }
    END { if (best == "") print "none"; else print best "% " where }' "$@"
}

printf '%-10s %-8s %-32s %-32s %-12s %s\n' screen stars "worst label side" \
  "worst typed-word box side" "HUD 2x2" '"Score: 0" found'
for size in "$@"; do
  dir="$out/$size"
  mkdir -p "$dir"
  status=0
  METEORKEYS_MEASURE_INNER=1 timeout -k 5 300 xvfb-run -a -s "-screen 0 ${size}x24" \
    bash "$0" "$binary" "$root" "$dir" >"$dir/run.log" 2>&1 || status=$?
  mapfile -t menus < <(sed 's/$/.txt/; s|^|'"$dir"'/|' "$dir/menu.list" 2>/dev/null || true)
  mapfile -t games < <(sed 's/$/.txt/; s|^|'"$dir"'/|' "$dir/game.list" 2>/dev/null || true)
  if [ "$status" -ne 0 ] || [ "${#menus[@]}" -eq 0 ] || [ ! -s "${menus[0]}" ] ||
    [ "${#games[@]}" -eq 0 ] || [ ! -s "${games[0]}" ]; then
    printf '%-10s run failed (status %s): %s\n' "$size" "$status" \
      "$(grep -h FAIL "$dir/run.log" | head -n 2 | tr '\n' ' ')"
    continue
  fi
  # A screenshot after a stalled frame, with its top band empty, is left out as the test does.
  stars=$(awk '$1 == "stars" { n = $2 } $1 == "star_top_gap" && $2 <= 80 { print n }' \
    "${menus[@]}" | sort -n | sed -n '1p;$p' | paste -sd-)
  stalled=$(awk '$1 == "star_top_gap" && $2 > 80' "${menus[@]}" | wc -l)
  [ "$stalled" -eq 0 ] || stars="$stars ($stalled stalled)"
  labels="$(worstOver label "${games[@]}"), $(awk '$1 == "frames" && ($2 == "label" || $2 == "target") { n += $3 } END { print n + 0 }' "${games[@]}") seen"
  target=$(worstOver target "${games[@]}")
  [ "$target" = none ] || labels="$labels; targeted $target"
  boxMissing=$(awk '$1 == "frames" && $2 == "box" && $3 == 0' "${games[@]}" | wc -l)
  box=$(worstOver box "${games[@]}")
  [ "$boxMissing" -eq 0 ] || box="$box, missing in $boxMissing shots"
  hud="$(awk '$1 == "hud_blocks" { print $2 }' "${games[0]}")% ($(awk '$1 == "reference_blocks" { print $2 }' "${games[0]}")%)"
  points=$(awk '$1 == "score_text" { print $2; exit }' "${games[0]}")
  found=$(awk '$1 == "score_text" && $3 == "found"' "${games[@]}" | wc -l)
  printf '%-10s %-8s %-32s %-32s %-12s %s\n' "$size" "$stars" "$labels" "$box" "$hud" \
    "$found of ${#games[@]} at $points pt; quit status $(cat "$dir/quit.status")"
done
echo "screenshots and readings in $out"

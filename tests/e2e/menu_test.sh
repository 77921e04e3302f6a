#!/usr/bin/env bash
# Drives the real program under Xvfb: the main menu on a 1920 x 1080 screen (title and items
# where the layout puts them, Down moves the selection, Return on "Quit" and Escape end with
# status 0) and a missing font file (non-zero exit naming the path). The menu on a screen of
# another size is the unit tests' on the software renderer; what only a real desktop shows, the
# window manager resizing the window and the renderer following, is screen_sizes_test.sh's.
# Usage: menu_test.sh <path-to-built-meteorkeys> <repository-root>
set -euo pipefail

binary=$(readlink -f "$1")
repo=$(readlink -f "$2")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in xvfb-run xdotool import convert timeout; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (make test-packages installs it)"
done
[ -x "$binary" ] || fail "no game binary at $binary"
[ -f "$repo/resources/font/Share-TechMono.ttf" ] || fail "no font under $repo/resources/font"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-menu.XXXXXX")
keep_scratch=
trap '[ -n "$keep_scratch" ] || rm -rf "$scratch"' EXIT

# Everything that needs the display runs in this script, inside xvfb-run.
cat >"$scratch/inner.sh" <<'INNER'
set -euo pipefail
binary=$1
repo=$2
work=$3
shift 3
case=

game_pid=
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill -9 "$game_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL [$case]: $*" >&2
  if [ -n "$game_pid" ] && [ -s "$work/$case.stderr" ]; then
    echo "--- the game's standard error:" >&2
    cat "$work/$case.stderr" >&2
  fi
  exit 1
}

# Starts the game from directory $1 and waits for its window.
start_game() {
  (cd "$1" && exec "$binary") >"$work/$case.stdout" 2>"$work/$case.stderr" &
  game_pid=$!
  local windows
  windows=$(timeout 15 xdotool search --sync --onlyvisible --name '^Meteorkeys$' 2>/dev/null) ||
    fail "no window named Meteorkeys appeared within 15 s"
  window=${windows%%$'\n'*}
  [ -n "$window" ] || fail "no window named Meteorkeys appeared"
  sleep 0.5
  kill -0 "$game_pid" 2>/dev/null || fail "the game exited right after opening its window"
}

# Waits up to 10 s for the game to end and checks its exit status.
expect_exit() {
  local expected=$1 waited=0 status
  while kill -0 "$game_pid" 2>/dev/null; do
    [ "$waited" -lt 100 ] || fail "the game is still running 10 s after the key that should end it"
    sleep 0.1
    waited=$((waited + 1))
  done
  status=0
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}

shoot() {
  timeout 20 import -window root "$work/$1.png" || fail "the screenshot $1 failed"
}

# Bounding box "left top right bottom" (inclusive) of the white ink of image $1 inside the
# region width $2, height $3 at ($4, $5); "none" when there is none. The stars drop out: a
# column counts only when it holds at least 6 white pixels, more than a star or two give, and
# the rows are then counted the same way between the ink's first and last column only.
ink() {
  local image=$1 w=$2 h=$3 x=$4 y=$5 columns rows left right top bottom
  columns=$(timeout 20 convert "$image" -crop "${w}x${h}+${x}+${y}" +repage -colorspace gray \
    -threshold 50% -scale "${w}x1!" -depth 16 txt:- |
    awk -F'[(,:]' -v n="$h" 'NR > 1 && $4 * n >= 5.5 * 65535 { print $1 }' | sed -n '1p;$p')
  if [ -z "$columns" ]; then
    echo none
    return
  fi
  left=$(($(sed -n 1p <<<"$columns") + x))
  right=$(($(sed -n '$p' <<<"$columns") + x))
  rows=$(timeout 20 convert "$image" -crop "$((right - left + 1))x${h}+${left}+${y}" +repage \
    -colorspace gray -threshold 50% -scale "1x${h}!" -depth 16 txt:- |
    awk -F'[(,:]' -v n="$((right - left + 1))" 'NR > 1 && $4 * n >= 5.5 * 65535 { print $2 }' |
    sed -n '1p;$p')
  if [ -z "$rows" ]; then
    echo none
    return
  fi
  top=$(($(sed -n 1p <<<"$rows") + y))
  bottom=$(($(sed -n '$p' <<<"$rows") + y))
  echo "$left $top $right $bottom"
}

# Takes screenshots named $1 until the region ($2 to $5 as for ink) holds ink, for up to $6
# seconds: the first frames take a while to reach the screen of a busy machine.
shoot_until_ink() {
  local name=$1 deadline=$((SECONDS + $6))
  while :; do
    shoot "$name"
    [ "$(ink "$work/$name.png" "$2" "$3" "$4" "$5")" = none ] || return 0
    [ "$SECONDS" -lt "$deadline" ] || fail "nothing drawn in the region $2x$3+$4+$5 after $6 s"
    sleep 0.5
  done
}

# Checks that a box is centred on column $2 within $3 pixels; $1 names it.
expect_centred() {
  local what=$1 centre=$2 slack=$3 box=$4
  [ "$box" != none ] || fail "$what: no white pixels where it should be"
  read -r left _ right _ <<<"$box"
  local middle=$(((left + right) / 2))
  ((middle - centre <= slack && centre - middle <= slack)) ||
    fail "$what is not centred on column $centre: ink from column $left to $right"
}

width_of() {
  read -r left _ right _ <<<"$1"
  echo $((right - left + 1))
}

run_one() {
case=$1
case $case in
  full-hd)
    start_game "$repo"
    shoot_until_ink menu 1920 250 0 120 30
    # The title: white ink starting on row 128 or a little below, nothing above it.
    above=$(ink "$work/menu.png" 1920 120 0 0)
    [ "$above" = none ] || fail "white ink above the title (rows 0-119): $above"
    title=$(ink "$work/menu.png" 1920 250 0 120)
    expect_centred "the title" 960 6 "$title"
    read -r _ top _ bottom <<<"$title"
    ((top >= 128 && top <= 160)) || fail "the title's ink starts on row $top, not near row 128"
    [ "$bottom" -le 290 ] || fail "the title reaches down to row $bottom"
    # "* New Game *" stands on row 540; "Quit" one item height below it.
    start=$(ink "$work/menu.png" 1920 100 0 440)
    expect_centred "\"* New Game *\"" 960 6 "$start"
    read -r _ _ _ start_bottom <<<"$start"
    ((start_bottom < 540 && start_bottom >= 510)) ||
      fail "\"* New Game *\" does not end just above row 540 (last row $start_bottom)"
    quit=$(ink "$work/menu.png" 1920 150 0 540)
    expect_centred "\"Quit\"" 960 6 "$quit"
    read -r _ quit_top _ _ <<<"$quit"
    [ "$quit_top" -ge 580 ] || fail "\"Quit\" starts on row $quit_top, inside the gap below row 540"
    echo "1920 x 1080 menu ink: title $title, New Game $start, Quit $quit"

    timeout 5 xdotool key Down || fail "xdotool could not send Down"
    deadline=$((SECONDS + 20))
    while :; do
      shoot toggled
      quit2=$(ink "$work/toggled.png" 1920 150 0 540)
      [ "$quit2" = none ] || [ "$(width_of "$quit2")" -le $(($(width_of "$quit") + 50)) ] || break
      [ "$SECONDS" -lt "$deadline" ] ||
        fail "after Down, \"Quit\" did not gain its asterisks: $quit before, $quit2 after"
      sleep 0.5
    done
    start2=$(ink "$work/toggled.png" 1920 100 0 440)
    expect_centred "\"New Game\"" 960 6 "$start2"
    expect_centred "\"* Quit *\"" 960 6 "$quit2"
    [ "$(width_of "$start2")" -lt $(($(width_of "$start") - 50)) ] ||
      fail "after Down, \"New Game\" kept its asterisks: $start before, $start2 after"
    echo "after Down: New Game $start2, Quit $quit2"

    timeout 5 xdotool key Return || fail "xdotool could not send Return"
    expect_exit 0
    ;;
  escape)
    start_game "$repo"
    shoot_until_ink menu 1920 250 0 120 30
    timeout 5 xdotool key Escape || fail "xdotool could not send Escape"
    expect_exit 0
    ;;
  no-font)
    mkdir -p "$work/nofont"
    cp -r "$repo/resources" "$repo/Resources" "$work/nofont/"
    rm -f "$work/nofont/resources/font/Share-TechMono.ttf"
    status=0
    (cd "$work/nofont" && timeout 20 "$binary") >"$work/$case.stdout" 2>"$work/$case.stderr" || status=$?
    [ "$status" -ne 124 ] || fail "the game kept running without its font"
    [ "$status" -ne 0 ] || fail "the game exited with status 0 without its font"
    grep -q 'resources/font/Share-TechMono.ttf' "$work/$case.stderr" ||
      fail "standard error does not name the font path: $(cat "$work/$case.stderr")"
    echo "without the font: exit status $status, stderr: $(head -n 1 "$work/$case.stderr")"
    ;;
  *)
    fail "unknown case"
    ;;
esac
}

for one in "$@"; do
  run_one "$one"
done
INNER

# Each screen size gets its own display and a time limit, so a stuck game can never hang the
# test.
run_cases() {
  local screen=$1 limit=$2 status=0
  shift 2
  timeout -k 5 "$limit" xvfb-run -a -s "-noreset -screen 0 ${screen}x24" bash "$scratch/inner.sh" \
    "$binary" "$repo" "$scratch" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    keep_scratch=yes
    [ "$status" -ne 124 ] || echo "the cases $* took longer than $limit s" >&2
    fail "on a $screen screen (status $status; screenshots kept in $scratch)"
  fi
}

run_cases 1920x1080 150 full-hd escape no-font
echo "PASS: menu end to end"

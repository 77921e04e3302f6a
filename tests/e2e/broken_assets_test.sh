#!/usr/bin/env bash
# A broken installation must stop the game with a clear message, never crash, hang or exit 0.
# Each of the three asset files is broken in five ways in a scratch copy of the assets: the font
# must stop the game at start-up, the two images when "New Game" is chosen. The message on
# standard error has to name the file and carry the library's own explanation.
# Usage: broken_assets_test.sh <meteorkeys-binary> <repository-root>
set -euo pipefail

binary=$(realpath "$1")
root=$(realpath "$2")

# One X server for every case: the script runs itself again inside xvfb-run.
if [ -z "${METEORKEYS_BROKEN_ASSETS_INNER:-}" ]; then
  export METEORKEYS_BROKEN_ASSETS_INNER=1
  exec xvfb-run -a -s "-noreset -screen 0 1920x1080x24" bash "$0" "$binary" "$root"
fi

fontFile=resources/font/Share-TechMono.ttf
asteroidFile=Resources/asteroid.png
shipFile=resources/player.png
breakages=(missing empty truncated text directory)

scratch=$(mktemp -d)
# The shared helpers: fail and the failure count, stopping a program that is still running.
# shellcheck source-path=SCRIPTDIR source=play_lib.sh
source "$(dirname "$0")/play_lib.sh"
trap 'stopProgram; rm -rf "$scratch"' EXIT

failuresBefore=0

# One line per case that passed, with the message the player would see.
report() {
  if [ "$failures" -eq "$failuresBefore" ]; then
    echo "ok: $1 (status $status): $(grep -F -m 1 meteorkeys "$2" || head -n 1 "$2")"
  fi
}

# A fresh copy of the assets with one file broken in one way.
prepareAssets() {
  local dir=$1 file=$2 breakage=$3
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -r "$root/resources" "$root/Resources" "$dir/"
  local path="$dir/$file"
  case "$breakage" in
    missing) rm -f "$path" ;;
    empty) : >"$path" ;;
    truncated)
      # Keep the header and the start of the data, as a download cut short would.
      local size
      size=$(stat -c %s "$path")
      head -c $((size / 3)) "$root/$file" >"$path"
      ;;
    text) printf 'This is not what you are looking for.\n' >"$path" ;;
    directory)
      rm -f "$path"
      mkdir "$path"
      ;;
  esac
}

# Waits for the program to end by itself and sets `status` to its exit status, or to "hang"
# (then the program is killed). Runs in this shell: only the parent can collect the status.
status=""
waitForExit() {
  local seconds=$1
  local deadline=$((SECONDS + seconds))
  while kill -0 "$program" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      kill -9 "$program" 2>/dev/null || true
      wait "$program" 2>/dev/null || true
      program=""
      status=hang
      return
    fi
    sleep 0.1
  done
  status=0
  wait "$program" || status=$?
  program=""
}

windowOf() {
  xdotool search --pid "$1" --name '^Meteorkeys$' 2>/dev/null | head -n 1 || true
}

# Checks how the program ended: a non-zero status from a normal exit and a message that names
# the file followed by the library's text.
checkStopped() {
  local label=$1 status=$2 file=$3 errors=$4
  if [ "$status" = hang ]; then
    fail "$label: the program hung instead of stopping"
    return
  fi
  if [ "$status" -eq 0 ]; then
    fail "$label: the program exited with status 0"
  elif [ "$status" -ge 128 ]; then
    fail "$label: the program was killed by signal $((status - 128)) (a crash)"
  fi
  local line
  line=$(grep -F -m 1 -- "$file" "$errors" || true)
  if [ -z "$line" ]; then
    fail "$label: standard error does not name $file: $(head -c 400 "$errors")"
  elif ! printf '%s' "${line#*"$file"}" | grep -q '[[:alpha:]]'; then
    fail "$label: the message names $file but gives no reason: $line"
  fi
  if grep -q -i -E 'AddressSanitizer|runtime error|Segmentation|Aborted' "$errors"; then
    fail "$label: a fault was reported: $(head -c 400 "$errors")"
  fi
}

# The font is opened for the menu, so the game must stop before anyone presses a key.
runFontCase() {
  local breakage=$1 dir="$scratch/font-$breakage"
  prepareAssets "$dir" "$fontFile" "$breakage"
  local label="font $breakage"
  failuresBefore=$failures
  (cd "$dir" && exec "$binary") >"$dir/stdout" 2>"$dir/stderr" &
  program=$!
  waitForExit 20
  checkStopped "$label" "$status" "$fontFile" "$dir/stderr"
  report "$label" "$dir/stderr"
}

# The images are loaded by the first game: the menu comes up, and Return on "New Game" stops it.
runImageCase() {
  local file=$1 breakage=$2 name=$3 dir="$scratch/$3-$2"
  prepareAssets "$dir" "$file" "$breakage"
  local label="$name image $breakage"
  failuresBefore=$failures
  (cd "$dir" && exec "$binary") >"$dir/stdout" 2>"$dir/stderr" &
  program=$!
  local window="" deadline=$((SECONDS + 20))
  while [ -z "$window" ] && kill -0 "$program" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.2
    window=$(windowOf "$program")
  done
  if [ -z "$window" ]; then
    waitForExit 1
    fail "$label: no menu came up (status $status): $(head -c 400 "$dir/stderr")"
    return
  fi
  # Let the menu settle, then make sure the broken image alone did not stop the start-up.
  sleep 0.3
  if ! kill -0 "$program" 2>/dev/null; then
    waitForExit 1
    fail "$label: the program stopped before \"New Game\" was chosen (status $status)"
    return
  fi
  # Without a window manager nothing gives the window focus, and the first key may come before
  # SDL listens: focus it and press Return until the program reacts, for a bounded time.
  deadline=$((SECONDS + 20))
  while kill -0 "$program" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    # Two commands: chained after windowfocus, xdotool would send the key as a synthetic event.
    xdotool windowfocus "$window" >/dev/null 2>&1 || true
    xdotool key Return >/dev/null 2>&1 || true
    sleep 0.5
  done
  waitForExit 5
  checkStopped "$label" "$status" "$file" "$dir/stderr"
  report "$label" "$dir/stderr"
}

for breakage in "${breakages[@]}"; do
  runFontCase "$breakage"
done
for breakage in "${breakages[@]}"; do
  runImageCase "$asteroidFile" "$breakage" asteroid
  runImageCase "$shipFile" "$breakage" ship
done

if [ "$failures" -ne 0 ]; then
  echo "$failures broken-asset case(s) failed" >&2
  exit 1
fi
echo "every broken asset stopped the game with a message naming the file"

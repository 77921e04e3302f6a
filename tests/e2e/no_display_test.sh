#!/usr/bin/env bash
# Started where there is no display at all (a text console, SSH without X forwarding), the game
# must say so and stop at once with a failure status, rather than run unseen until killed.
# Usage: no_display_test.sh <meteorkeys-binary> <repository-root>
set -euo pipefail

binary=$(realpath "$1")
root=$(realpath "$2")
cd "$root"

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# No X and no Wayland display; and the same with the off-screen driver asked for by name.
for driver in "" offscreen; do
  label=${driver:-"no DISPLAY, no WAYLAND_DISPLAY"}
  start=$(date +%s%N)
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY ${driver:+SDL_VIDEODRIVER=$driver} \
    timeout 10 "$binary" </dev/null >/dev/null 2>"$errors" || status=$?
  elapsed=$((($(date +%s%N) - start) / 1000000))
  line=$(grep -m 1 '^meteorkeys: ' "$errors" || true)

  if [ "$status" -eq 124 ]; then
    fail "$label: still running after 10 s"
  elif [ "$status" -eq 0 ]; then
    fail "$label: exit status 0"
  fi
  if [ "$elapsed" -gt 5000 ]; then
    fail "$label: took $elapsed ms to give up"
  fi
  case "$line" in
    "meteorkeys: no display to open the window on (SDL video driver: "*")") ;;
    *) fail "$label: expected the no-display message, standard error was: $(cat "$errors")" ;;
  esac
  if [ "$(grep -c '^meteorkeys: ' "$errors")" -ne 1 ]; then
    fail "$label: expected one line of ours on standard error"
  fi
  echo "$label: status $status after $elapsed ms: $line"
done

[ "$failures" -eq 0 ] || exit 1
echo "no display: every case stops with a message"

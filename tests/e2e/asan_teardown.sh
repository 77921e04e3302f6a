#!/usr/bin/env bash
# Quits the sanitizer-built game from each mode and checks the way out: exit status 0, no
# report from AddressSanitizer or LeakSanitizer, and nothing released after the renderer is
# destroyed or the libraries are shut down (watched by a probe library preloaded between the
# game and SDL). Game over takes a minute of real play to reach; its teardown is covered by the
# in-process teardown tests instead.
# Usage: asan_teardown.sh <sanitizer-built meteorkeys> <repository-root> <teardown probe library>
set -euo pipefail

binary=$(realpath "$1")
root=$(realpath "$2")
probe=$(realpath "$3")

if [ -z "${METEORKEYS_TEARDOWN_INNER:-}" ]; then
  export METEORKEYS_TEARDOWN_INNER=1
  exec xvfb-run -a -s "-noreset -screen 0 1920x1080x24" bash "$0" "$binary" "$root" "$probe"
fi

# The sanitizer runtime has to come first among the preloaded libraries.
asanRuntime=$(ldd "$binary" | awk '/libasan/ { print $3 }')
if [ -z "$asanRuntime" ]; then
  echo "FAIL: $binary is not built with AddressSanitizer" >&2
  exit 1
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

scratch=$(mktemp -d)
# The shared helpers; this script starts the program its own way and redefines press below.
# shellcheck source-path=SCRIPTDIR source=play_lib.sh
source "$(dirname "$0")/play_lib.sh"
trap 'stopProgram; rm -rf "$scratch"' EXIT

# The words an asteroid can carry, to finish one by watching the typed-word log.
readWords
mapfile -t firstLetters < <(printf '%s\n' "${words[@]}" | cut -c 1 | sort -u)

out=""
err=""
# The game's window; SDL may replace the first one it creates when it sets up OpenGL, so it is
# looked up again for every key.
window() {
  xdotool search --pid "$program" --name '^Meteorkeys$' 2>/dev/null | tail -n 1 || true
}

start() {
  out="$scratch/$1.out"
  err="$scratch/$1.err"
  (cd "$root" && LD_PRELOAD="$asanRuntime:$probe" exec "$binary") >"$out" 2>"$err" &
  program=$!
  local found="" deadline=$((SECONDS + 60))
  while [ -z "$found" ] && kill -0 "$program" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.2
    found=$(window)
  done
  # Let the first frames run.
  sleep 1
  [ -n "$found" ] && kill -0 "$program" 2>/dev/null
}

# Without a window manager nothing gives the window the focus: give it before every key.
press() {
  local current
  current=$(window)
  if [ -n "$current" ]; then
    xdotool windowfocus "$current" >/dev/null 2>&1 || true
  fi
  xdotool key "$@" >/dev/null 2>&1 || true
}

logLines() {
  grep -c '^current word: ' "$out" || true
}

lastTyped() {
  grep '^current word: ' "$out" | tail -n 1 | sed 's/^current word: //' || true
}

# Presses a key and waits a moment for the typed-word log to change; false when it does not (the
# key did nothing, or the slow sanitized build has not acted on it yet).
pressAndWatch() {
  local before
  before=$(logLines)
  press "$1"
  local tries=0
  while [ "$(logLines)" = "$before" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 20 ] || return 1
    sleep 0.02
  done
}

# Picks a target by trying the first letters of the words in turn.
pickTarget() {
  local deadline=$((SECONDS + 40)) letter
  while [ "$SECONDS" -lt "$deadline" ]; do
    for letter in "${firstLetters[@]}"; do
      if pressAndWatch "$letter"; then
        return 0
      fi
    done
  done
  return 1
}

# Types one asteroid's word to its end, learning from the typed-word log which word the game
# picked. Returns as soon as the log shows the word complete, that is, as the asteroid bursts.
typeOneWord() {
  pickTarget || return 1
  local typed candidates=("${words[@]}") deadline=$((SECONDS + 40))
  typed=$(lastTyped)
  while [ "$SECONDS" -lt "$deadline" ]; do
    local word="" next
    for next in "${candidates[@]}"; do
      if [ "${next:0:${#typed}}" = "$typed" ] && [ "${#next}" -gt "${#typed}" ]; then
        word=$next
        break
      fi
    done
    [ -n "$word" ] || return 1
    if pressAndWatch "${word:${#typed}:1}"; then
      typed=$(lastTyped)
      if [ "$typed" = "$word" ]; then
        return 0
      fi
    else
      # Not the word on the target: forget it.
      local kept=()
      for next in "${candidates[@]}"; do
        [ "$next" = "$word" ] || kept+=("$next")
      done
      candidates=("${kept[@]}")
    fi
  done
  return 1
}

# Waits for the program to end and checks how it ended.
finish() {
  local label=$1 deadline=$((SECONDS + 60)) status=0
  while kill -0 "$program" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      kill -9 "$program" 2>/dev/null || true
      wait "$program" 2>/dev/null || true
      program=""
      fail "$label: the program did not end after the quit; last log lines: $(tail -n 3 "$out" | tr '\n' '|')"
      return
    fi
    sleep 0.1
  done
  wait "$program" || status=$?
  program=""
  if [ "$status" -ne 0 ]; then
    fail "$label: exit status $status"
  fi
  if grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$err"; then
    fail "$label: the sanitizers reported a fault:"
    sed -n '1,80p' "$err" >&2
  fi
  if grep -q 'called after' "$err"; then
    fail "$label: something was released too late: $(grep 'called after' "$err" | sort | uniq -c)"
  fi
  local summary
  summary=$(grep 'teardown probe: .* textures created' "$err" || true)
  if [ -z "$summary" ]; then
    fail "$label: the probe gave no summary; was it loaded?"
  elif ! printf '%s' "$summary" | grep -q 'renderer destroyed: yes; 0 late releases'; then
    fail "$label: $summary"
  fi
  echo "$label: status $status; ${summary#teardown probe: }"
}

# Menu: Escape ends the program.
if start menu; then
  press Escape
  finish "quit from the menu"
else
  fail "menu: no window came up"
  finish "menu"
fi

# Mid-game: a word completed just before the window is closed, so that its explosion is still
# running; SDL turns SIGTERM into the same quit event as closing the window.
if start game; then
  press Return
  sleep 2.5
  if typeOneWord; then
    kill -TERM "$program"
    finish "quit in play with an explosion running"
  else
    fail "in play: could not finish a word; log: $(tail -n 3 "$out" | tr '\n' '|')"
    kill -TERM "$program" 2>/dev/null || true
    finish "quit in play"
  fi
else
  fail "in play: no window came up"
  finish "in play"
fi

# Menu after a game: one word destroyed, another one picked and typed back to nothing (a target
# kept without a typed word), then back to the menu and out.
if start menu-after-game; then
  press Return
  sleep 2.5
  typeOneWord || fail "menu after a game: could not finish a word"
  sleep 2
  pickTarget || fail "menu after a game: could not pick a second target"
  # Escape leaves for the menu only with nothing typed: take back every letter that landed, late
  # ones included, so that the target stays without a typed word. Backspace on an empty word
  # does nothing, so more presses than any word has letters are harmless.
  sleep 1
  for _ in $(seq 12); do
    press BackSpace
    sleep 0.1
  done
  sleep 1
  [ -z "$(lastTyped)" ] || fail "menu after a game: Backspace did not empty the typed word"
  press Escape
  sleep 1
  press Escape
  finish "quit from the menu after a game"
else
  fail "menu after a game: no window came up"
  finish "menu after a game"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures teardown check(s) failed" >&2
  exit 1
fi
echo "every quit was clean"

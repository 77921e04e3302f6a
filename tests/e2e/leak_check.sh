#!/usr/bin/env bash
# The LeakSanitizer suppressions (tests/lsan.supp) cover what system libraries keep on purpose,
# and nothing of the game's: leak_check, the game's start-up and a frame of its menu on Mesa's
# OpenGL under Xvfb with one label lost on the way, must end with a report of that label and of
# no other leak. A suppression too broad hides the label; one missing for this release's driver
# lets the driver's leaks through. Only direct leaks are told apart: the label's font is an
# indirect one, and so is whatever hangs off a leak that is suppressed.
# Usage: leak_check.sh <sanitizer-built leak_check> <repository-root> <teardown probe library>
set -euo pipefail

program=$(realpath "$1")
root=$(realpath "$2")
probe=$(realpath "$3")

if [ -z "${METEORKEYS_LEAK_CHECK_INNER:-}" ]; then
  export METEORKEYS_LEAK_CHECK_INNER=1
  exec timeout 120 xvfb-run -a -s "-noreset -screen 0 1920x1080x24" bash "$0" "$program" "$root" "$probe"
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

asanRuntime=$(ldd "$program" | awk '/libasan/ { print $3 }')
[ -n "$asanRuntime" ] || fail "$program is not built with AddressSanitizer"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
case "$LSAN_OPTIONS" in
  *suppressions=*) ;;
  *) fail "LSAN_OPTIONS names no suppressions file: $LSAN_OPTIONS" ;;
esac

report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
# The teardown probe keeps every library loaded to the end, so that the report names the driver.
(cd "$root" && timeout 90 env LD_PRELOAD="$asanRuntime:$probe" "$program") 2>"$report" || status=$?

grep -q 'ERROR: LeakSanitizer' "$report" ||
  fail "no leak reported (status $status); the lost label went unseen:"$'\n'"$(head -c 3000 "$report")"
# One paragraph per leak: its size, then the stack it was allocated from.
ours=$(awk -v RS= '/^Direct leak of/ && /loseALabel/ { n++ } END { print n + 0 }' "$report")
others=$(awk -v RS= '/^Direct leak of/ && !/loseALabel/ { n++ } END { print n + 0 }' "$report")
[ "$ours" -eq 1 ] || fail "the report names the lost label $ours times:"$'\n'"$(head -c 3000 "$report")"
if [ "$others" -ne 0 ]; then
  echo "Leaks the suppressions let through:" >&2
  awk -v RS= -v ORS='\n\n' '/^Direct leak of/ && !/loseALabel/' "$report" | head -c 6000 >&2
  fail "$others direct leak(s) besides the lost label"
fi
echo "LeakSanitizer reported the lost label and no other direct leak; status $status"

#!/usr/bin/env bash
# Frames a second of the real game against the bare window (bench/bare_window.cpp), on an Xvfb
# screen with openbox managing windows, taken in turns round after round: the bare window, the
# game in its menu, the game in level 1 (Return pressed after its first frame). Each program
# runs as a player would start it: llvmpipe with its own threads, nothing pinned. The frames of
# a run are counted by the preloaded present probe from two seconds after the first one on.
# Prints every run, then the median of each and its ratio to the bare window's.
# Usage: bench/real_fps.sh BUILD_DIR [WIDTHxHEIGHT] [ROUNDS] [SECONDS]
# REAL_FPS_PROBE names another build's present probe, for programs built before it counted frames.
set -euo pipefail

build=$(realpath "$1")
screen=${2:-3840x2160}
rounds=${3:-3}
seconds=${4:-8}
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${REAL_FPS_INSIDE:-}" ]; then
  exec env REAL_FPS_INSIDE=1 xvfb-run -a -s "-screen 0 ${screen}x24" "$0" "$@"
fi

scratch=$(mktemp -d)
# shellcheck source=../tests/e2e/desktop_lib.sh
source "$root/tests/e2e/desktop_lib.sh"
trap 'stopDesktop; rm -rf "$scratch"' EXIT
startDesktop openbox

# One run: prints its frames a second.
run() {
  local program=$1 returnKey=$2 rate=$scratch/rate pid frames nanoseconds
  rm -f "$rate"
  (
    cd "$root"
    if [ "$returnKey" = yes ]; then export PRESENT_PROBE_RETURN=1; fi
    LD_PRELOAD="${REAL_FPS_PROBE:-$build/bench/libpresent_probe.so}" PRESENT_PROBE_RATE="$rate" \
      exec "$program" >/dev/null 2>&1
  ) &
  pid=$!
  sleep $((seconds + 2))
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ! read -r frames nanoseconds <"$rate"; then
    echo "FAIL: $program presented no frames to count" >&2
    exit 1
  fi
  awk -v f="$frames" -v n="$nanoseconds" 'BEGIN { printf "%.1f\n", f / (n / 1e9) }'
}

declare -A results=([bare]="" [menu]="" [level1]="")
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; round++)); do
  bare=$(run "$build/bench/bare_window" no)
  menu=$(run "$build/meteorkeys" no)
  level1=$(run "$build/meteorkeys" yes)
  echo "round $round on $screen: bare window $bare fps, menu $menu fps, level 1 $level1 fps"
  results[bare]+="$bare "
  results[menu]+="$menu "
  results[level1]+="$level1 "
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
bare=$(echo "${results[bare]}" | median)
for scene in menu level1; do
  value=$(echo "${results[$scene]}" | median)
  awk -v s="$scene" -v v="$value" -v b="$bare" \
    'BEGIN { printf "%-7s median %6.1f fps, bare window %6.1f fps: %.3f times the bare frame\n", s, v, b, b / v }'
done

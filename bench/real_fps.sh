#!/usr/bin/env bash
# Frames a second of the real game against the bare window (bench/bare_window.cpp), on an Xvfb
# screen with openbox managing windows, taken in turns round after round: the bare window, the
# game in its menu, the game in level 1 (Return pressed after its first frame). Each program
# runs as a player would start it: llvmpipe with its own threads, nothing pinned. The frames of
# a run are counted by the preloaded present probe from two seconds after the first one on, with
# the processor time the program used meanwhile (all its threads, as cores: processor seconds a
# second); the X server's own processor time is read from /proc over nearly the same seconds.
# With REAL_FPS_VSYNC=1 every program also runs, in the same turns, with SDL_RENDER_VSYNC=1,
# which has SDL wait for the display at each present.
# Prints every run, then the median of each and its ratio to the bare window's.
# Usage: [REAL_FPS_VSYNC=1] bench/real_fps.sh BUILD_DIR [WIDTHxHEIGHT] [ROUNDS] [SECONDS]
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

# The X server is xvfb-run's other child.
server=""
for child in $(cat "/proc/$PPID/task/$PPID/children"); do
  if [ "$(cat "/proc/$child/comm" 2>/dev/null)" = Xvfb ]; then
    server=$child
  fi
done
[ -n "$server" ] || { echo "FAIL: no Xvfb beside this script" >&2; exit 1; }
ticks=$(getconf CLK_TCK)
# The processor time a process has used, in clock ticks: user and system, fields 14 and 15.
used() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# One run: prints its frames a second, the program's cores and the X server's cores.
run() {
  local program=$1 returnKey=$2 vsync=$3 rate=$scratch/rate pid frames nanoseconds processor busy
  local before
  rm -f "$rate"
  (
    cd "$root"
    if [ "$returnKey" = yes ]; then export PRESENT_PROBE_RETURN=1; fi
    if [ "$vsync" = yes ]; then export SDL_RENDER_VSYNC=1; fi
    LD_PRELOAD="${REAL_FPS_PROBE:-$build/bench/libpresent_probe.so}" PRESENT_PROBE_RATE="$rate" \
      exec "$program" >/dev/null 2>&1
  ) &
  pid=$!
  # The probe counts from two seconds after the first frame, which comes within a second.
  sleep 3
  before=$(used "$server")
  sleep $((seconds - 1))
  busy=$(($(used "$server") - before))
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ! read -r frames nanoseconds processor <"$rate"; then
    echo "FAIL: $program presented no frames to count" >&2
    exit 1
  fi
  awk -v f="$frames" -v n="$nanoseconds" -v p="${processor:-0}" -v b="$busy" -v t="$ticks" \
    -v s="$((seconds - 1))" 'BEGIN { printf "%.1f %.2f %.2f\n", f / (n / 1e9), p / n, b / t / s }'
}

scenes=(bare menu level1)
if [ "${REAL_FPS_VSYNC:-}" = 1 ]; then
  scenes+=(bare+vsync menu+vsync level1+vsync)
fi
declare -A fps=() cores=() serverCores=()
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; round++)); do
  line="round $round on $screen:"
  for scene in "${scenes[@]}"; do
    program=$build/meteorkeys returnKey=no vsync=no
    case "$scene" in bare*) program=$build/bench/bare_window ;; esac
    case "$scene" in level1*) returnKey=yes ;; esac
    case "$scene" in *+vsync) vsync=yes ;; esac
    result=$(run "$program" "$returnKey" "$vsync")
    read -r f c x <<<"$result"
    line+=" $scene $f fps on $c cores (X server $x),"
    fps[$scene]+="$f "
    cores[$scene]+="$c "
    serverCores[$scene]+="$x "
  done
  echo "${line%,}"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
bare=$(echo "${fps[bare]}" | median)
for scene in "${scenes[@]}"; do
  awk -v s="$scene" -v v="$(echo "${fps[$scene]}" | median)" -v b="$bare" \
    -v c="$(echo "${cores[$scene]}" | median)" -v x="$(echo "${serverCores[$scene]}" | median)" \
    'BEGIN { printf "%-13s median %6.1f fps on %5.2f cores (X server %4.2f), bare window %6.1f fps: %.3f times the bare frame\n", s, v, c, x, b, b / v }'
done

#!/usr/bin/env bash
# The slowest frames of a game played in real time (bench/play.cpp) on the weakest machine the
# game is made for: a 3840 x 2160 screen drawn by Mesa's llvmpipe on two cores. The game runs on
# the given CPUs with its X server and openbox, llvmpipe with two rasteriser threads, as
# bench/budget.sh runs the budget scenes; a first short run fills Mesa's shader cache, as a
# player's first game does once and for all.
#   play.sh CPUS SECONDS PLAY [PLAY ARGUMENTS...]
# e.g. play.sh 0,1 60 build/bench/play (make bench-play).
set -euo pipefail

cpus=$1
seconds=$2
binary=$(realpath "$3")
shift 3

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
# A session bus of its own: SDL would otherwise start one for the X server that outlives it.
taskset -c "$cpus" dbus-run-session -- xvfb-run -a -s "-screen 0 3840x2160x24" bash -c '
  openbox >/dev/null 2>&1 &
  sleep 1
  LP_NUM_THREADS=2 "$1" --seconds=5 "${@:3}" >/dev/null
  LP_NUM_THREADS=2 "$1" --seconds="$2" "${@:3}"
  kill %1' play "$binary" "$seconds" "$@" 2>/dev/null
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

#!/usr/bin/env bash
# The frame budget on the weakest machine the game is made for: a 3840 x 2160 screen drawn by
# Mesa's llvmpipe on two cores, where every frame of play must reach 120 frames a second: a
# scene's extra time over the bare frame (about 5.9 ms at its slower pace) within 2,400 us, and
# level 20's without bursts within 2,000, in every round. Runs the budget scenes of one or more
# bench programs in turns, each run on the same two CPUs with its X server (and openbox, so that
# any revision's window covers the screen), llvmpipe with two rasteriser threads, and prints for
# each scene and program the median extra time over the bare frame with the lowest and highest
# run, the budget, and whether the highest run kept to it. The frame in which a word is
# completed has no budget of its own; it is held against the other program's.
#   budget.sh CPUS ROUNDS NAME=BENCH [NAME=BENCH ...]
# e.g. budget.sh 0,1 3 main=build-main/bench/bench this=build/bench/bench (make bench-budget).
set -euo pipefail

cpus=$1
rounds=$2
shift 2
scenes=("frame: menu" "frame: level 1" "frame: level 20, no explosions"
        "frame: level 20, 3 live + 20 inert explosions"
        "frame: level 20, 3 moving + 20 inert explosions" "frame: explosion created")
budgets=(2400 2400 2000 2400 2400 "")
filter='^frame: (menu|level 1|level 20, no explosions|level 20, 3 (live|moving) \+ 20 inert explosions|explosion created)/'

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for round in $(seq 1 "$rounds"); do
  for program in "$@"; do
    name=${program%%=*}
    binary=$(realpath "${program#*=}")
    echo "round $round of $rounds: $name (load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
    # A session bus of its own: SDL would otherwise start one for the X server that outlives it.
    taskset -c "$cpus" dbus-run-session -- xvfb-run -a -s "-screen 0 3840x2160x24" bash -c '
      openbox >/dev/null 2>&1 &
      sleep 1
      LP_NUM_THREADS=2 BENCH_CPU=-1 "$1" --startup_runs=0 "--benchmark_filter=$2"
      kill %1' budget "$binary" "$filter" >"$out/$name.$round" 2>/dev/null
  done
done

# A scene's figure is the column headed $3 ("extra us", "ratio") of the table whose rows name the
# scenes.
figure() {  # file scene column
  awk -F'|' -v scene="$2" -v heading="$3" '
    /^\| scene/ { column = 0; for (i = 2; i < NF; i++) if ($i ~ heading) column = i }
    column && $2 ~ /frame/ {
      name = $2; sub(/^ +/, "", name); sub(/ +$/, "", name); sub(/ \(vs .*/, "", name)
      if (name == scene) { value = $column; gsub(/ /, "", value); print value; exit }
    }' "$1"
}

table() {  # heading format what
  printf '\n%s at 3840 x 2160 on CPUs %s: median of %s runs [lowest, highest]\n\n' "$3" "$cpus" \
    "$rounds"
  local header="| scene | budget |" rule="|---|---|" row program name values i
  for program in "${programs[@]}"; do
    header+=" ${program%%=*} |"
    rule+="---|"
  done
  echo "$header"
  echo "$rule"
  for i in "${!scenes[@]}"; do
    row="| ${scenes[$i]#frame: } | ${budgets[$i]:--} |"
    for program in "${programs[@]}"; do
      name=${program%%=*}
      values=$(for round in $(seq 1 "$rounds"); do figure "$out/$name.$round" "${scenes[$i]}" "$1"; done |
        sort -g)
      row+=" $(echo "$values" | awk -v format="$2" 'NF { v[n++] = $1 } END {
        if (!n) { print "-"; exit }
        m = n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2
        printf format " [" format ", " format "]", m, v[0], v[n - 1] }') |"
    done
    echo "$row"
  done
}

# Whether each program kept every budget in every round: its highest run within it.
verdict() {
  local program name i highest missed
  echo
  for program in "${programs[@]}"; do
    name=${program%%=*}
    missed=""
    for i in "${!scenes[@]}"; do
      [ -n "${budgets[$i]}" ] || continue
      highest=$(for round in $(seq 1 "$rounds"); do
        figure "$out/$name.$round" "${scenes[$i]}" "extra us"; done | sort -g | tail -n 1)
      if [ -z "$highest" ] || awk -v h="$highest" -v b="${budgets[$i]}" 'BEGIN { exit !(h > b) }'; then
        missed+=" ${scenes[$i]#frame: } (${highest:-no figure} us)"
      fi
    done
    if [ -n "$missed" ]; then
      echo "$name: over budget in some round:$missed"
    else
      echo "$name: every scene within its budget in every round"
    fi
  done
}

programs=("$@")
table "extra us" "%.0f" "Extra time over the bare frame, us,"
table "ratio" "%.2f" "Ratio to the bare frame"
verdict

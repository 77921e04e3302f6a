#!/usr/bin/env bash
# The modules of src/ (a module is NAME.h with NAME.cpp) form layers, and includes only run down:
#
#   main
#   shell         app  menu  session  typing  hud  video_driver  x11_errors  x11_screen  wayland
#   game objects  game  player
#   effects       particles  background  text
#   drawing       canvas  labels  squares  painter  raster  fonts  atlas  textures  viewport
#   basics        common  state  random  fatal
#
# Modules of one layer may include each other, but the include graph as a whole has no cycle.
# Fails naming the modules of any cycle, any include that climbs a layer, and any module that
# has not been given a layer yet.
# Usage: layers_test.sh <repository-root>
set -euo pipefail

src=$(realpath "${1:-.}")/src

declare -A layer=(
  [main]=5
  [app]=4 [menu]=4 [session]=4 [typing]=4 [hud]=4 [video_driver]=4 [x11_errors]=4 [x11_screen]=4
  [wayland]=4
  [game]=3 [player]=3
  [particles]=2 [background]=2 [text]=2
  [canvas]=1 [labels]=1 [squares]=1 [painter]=1 [raster]=1 [fonts]=1 [viewport]=1 [atlas]=1
  [textures]=1
  [common]=0 [state]=0 [random]=0 [fatal]=0
)

failures=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

for file in "$src"/*.h "$src"/*.cpp; do
  name=$(basename "$file")
  module=${name%.*}
  if [ -z "${layer[$module]:-}" ]; then
    echo "FAIL: src/$name belongs to no layer; add its module to the table in $0" >&2
    failures=$((failures + 1))
    continue
  fi
  echo "$module $module" >>"$edges"
  while read -r included; do
    target=${included%.h}
    [ "$target" = "$module" ] && continue
    if [ -z "${layer[$target]:-}" ]; then
      echo "FAIL: src/$name includes $included, which is no module of src/" >&2
      failures=$((failures + 1))
      continue
    fi
    if [ "${layer[$target]}" -gt "${layer[$module]}" ]; then
      echo "FAIL: src/$name includes $included from a higher layer" >&2
      failures=$((failures + 1))
    fi
    echo "$module $target" >>"$edges"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done

# tsort names the members of a loop on standard error, one a line.
if ! order=$(sort -u "$edges" | tsort 2>&1 >/dev/null); then
  cycle=$(echo "$order" | sed -n 's/^tsort: \([^:]*\)$/\1/p' | awk '!seen[$0]++' | tr '\n' ' ')
  echo "FAIL: the includes of these modules form a cycle: $cycle" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "layers: $(sort -u "$edges" | awk '$1 != $2' | wc -l) includes between modules, all downwards, no cycle"

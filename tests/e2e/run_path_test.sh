#!/usr/bin/env bash
# The newcomer's path: `make` in a fresh build directory on a machine without GoogleTest or
# Google Benchmark (both hidden from CMake here) configures and builds the game. A second
# `make run` with nothing changed starts the game at once: it neither asks for packages nor
# configures again. Under Xvfb the game's menu is quit with Escape and make ends with 0.
# Usage: run_path_test.sh <path-to-built-meteorkeys> <repository-root>
set -euo pipefail

repo=$(readlink -f "$2")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in make cmake xvfb-run xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (make test-packages installs it)"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-run-path.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
build="$scratch/build"
# A `make test` above this one must not lend its job server to the make below.
unset MAKEFLAGS MFLAGS MAKELEVEL

# Stand-ins that note every call: the packages are all installed, so apt is never needed, and
# once the directory is configured not even the package query may run.
fakes="$scratch/fakes"
calls="$scratch/calls"
mkdir "$fakes"
: >"$calls"
for tool in apt-get apt sudo dpkg-query; do
  cat >"$fakes/$tool" <<FAKE
#!/bin/sh
echo "$tool \$*" >>"$calls"
exit 1
FAKE
  chmod +x "$fakes/$tool"
done
real_dpkg_query=$(command -v dpkg-query)

# First `make`: the run packages are looked up for real, apt-get must stay unused.
ln -sf "$real_dpkg_query" "$fakes/dpkg-query"
# The game's own configure never asks for them; --no-warn-unused-cli stops CMake pointing that out.
hidden="--no-warn-unused-cli -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
if ! PATH="$fakes:$PATH" timeout 1500 make -C "$repo" --no-print-directory BUILD_DIR="$build" \
     CMAKE_ARGS="$hidden" >"$scratch/first.log" 2>&1; then
  cat "$scratch/first.log" >&2
  fail "make with GoogleTest and Google Benchmark hidden did not build the game"
fi
cat "$scratch/first.log"
[ ! -s "$calls" ] || fail "the first make called: $(cat "$calls")"
[ -x "$build/meteorkeys" ] || fail "make built no meteorkeys in $build"
grep -q '^CMAKE_DISABLE_FIND_PACKAGE_GTest:.*=ON$' "$build/CMakeCache.txt" ||
  fail "the configure did not hide GoogleTest"
grep -q '^CMAKE_DISABLE_FIND_PACKAGE_benchmark:.*=ON$' "$build/CMakeCache.txt" ||
  fail "the configure did not hide Google Benchmark"

# Second `make run`: every package tool is a stand-in now.
rm "$fakes/dpkg-query"
cat >"$fakes/dpkg-query" <<FAKE
#!/bin/sh
echo "dpkg-query \$*" >>"$calls"
exit 1
FAKE
chmod +x "$fakes/dpkg-query"
cache_before=$(stat -c %Y "$build/CMakeCache.txt")

cat >"$scratch/session.sh" <<'SESSION'
set -u
repo=$1 build=$2 log=$3
make -C "$repo" --no-print-directory BUILD_DIR="$build" run >"$log" 2>&1 &
maker=$!
finish() { kill "$maker" 2>/dev/null; pkill -P "$maker" 2>/dev/null; wait "$maker" 2>/dev/null; echo "$1"; exit 1; }
# Polled: SDL may replace its first window while setting up the renderer.
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^Meteorkeys$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] || ! kill -0 "$maker" 2>/dev/null && break
  sleep 0.2
done
[ -n "$window" ] || finish "make run showed no window titled Meteorkeys within 60 s"
sleep 1
xdotool mousemove 960 540 key --clearmodifiers Escape
for _ in $(seq 100); do
  kill -0 "$maker" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$maker" 2>/dev/null && finish "make run was still running 10 s after Escape in the menu"
wait "$maker"
SESSION

status=0
PATH="$fakes:$PATH" timeout 300 xvfb-run -a -s "-noreset -screen 0 1920x1080x24" \
  bash "$scratch/session.sh" "$repo" "$build" "$scratch/second.log" || status=$?
cat "$scratch/second.log"
[ "$status" -eq 0 ] || fail "the second make run ended with status $status"
[ ! -s "$calls" ] || fail "the second make run asked for packages: $(cat "$calls")"
! grep -q -e '-- Configuring' -e 'cmake -S' "$scratch/second.log" ||
  fail "the second make run configured again"
[ "$(stat -c %Y "$build/CMakeCache.txt")" = "$cache_before" ] ||
  fail "the second make run rewrote CMakeCache.txt"

echo "make built the game with the test packages hidden; a second make run started it at once"

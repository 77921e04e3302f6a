#!/usr/bin/env bash
# The build stops at the configure, saying why, on a system whose SDL is older than the drawing
# layer needs (SDL_RenderGeometry came with 2.0.18): pkg-config is shown an SDL 2.0.16 of its
# own, and the configure must fail with that message and no other.
# Usage: sdl_version_test.sh <repository-root>
set -euo pipefail

root=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/pkgconfig"
for module in sdl2 SDL2_image SDL2_ttf; do
  cat >"$scratch/pkgconfig/$module.pc" <<PC
Name: $module
Description: an old SDL for the test
Version: 2.0.16
Cflags: -I/nonexistent
Libs: -l$module
PC
done

if PKG_CONFIG_LIBDIR="$scratch/pkgconfig" PKG_CONFIG_PATH="" \
    cmake -S "$root" -B "$scratch/build" -DMETEORKEYS_TESTS=OFF -DMETEORKEYS_BENCH=OFF \
    >"$scratch/out" 2>&1; then
  echo "FAIL: the configure went through with SDL 2.0.16" >&2
  exit 1
fi
if ! grep -q "needs SDL 2.0.18 or newer" "$scratch/out" ||
    ! grep -q "this system has SDL 2.0.16" "$scratch/out"; then
  echo "FAIL: the configure failed without saying that SDL is too old:" >&2
  cat "$scratch/out" >&2
  exit 1
fi
echo "sdl version: the configure stops on SDL 2.0.16 and names the SDL it needs"

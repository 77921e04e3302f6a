#!/usr/bin/env bash
# Installs the Debian packages that a make target needs, when any are missing.
# Usage: install-packages.sh run|test|package|quality|debian
# `run` is only what building and starting the game takes: neither GoogleTest nor Google
# Benchmark, which only the tests and the benchmarks use.
set -euo pipefail

run_packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libx11-dev)
# The end-to-end tests run the real program under Xvfb on Mesa's OpenGL, with a window manager
# for the desktop full-screen window, weston for the runs with the game as a Wayland client (the
# Wayland side of SDL comes with libsdl2, its EGL with libegl1), xdotool for key presses,
# x11-utils to watch windows, ImageMagick for screenshots and XFixes for the pointer's image; the
# package test builds the .deb, has lintian check it, and checks that its font links to the font
# package's file. The desktops players run (tests/e2e/compositor_lib.sh): sway, KWin and mutter
# with Xwayland, a session bus of their own (dbus: dbus-daemon, dbus-send), xhost to let root
# into sway's Xwayland and pgrep (procps) to find the Xwayland of the others.
test_packages=("${run_packages[@]}" libgtest-dev libbenchmark-dev xvfb xauth xdotool openbox
               weston imagemagick libgl1-mesa-dri libgl1 libegl1 x11-utils libxfixes-dev
               desktop-file-utils appstream dpkg-dev file lintian fonts-dejavu-core
               sway kwin-wayland mutter xwayland dbus x11-xserver-utils procps)
# The Debian package: dpkg-shlibdeps (dpkg-dev, which uses file) finds its dependencies and
# lintian checks it.
package_packages=("${run_packages[@]}" dpkg-dev file lintian)
# The mutation run and the coverage report are Python scripts; the report is gcovr's.
quality_packages=("${test_packages[@]}" python3 gcovr)
# The check on another Debian release (scripts/test-on-debian.sh) builds its chroot with
# debootstrap and clones the checkout into it with git.
debian_packages=(debootstrap git)

case "${1:-run}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  package) wanted=("${package_packages[@]}") ;;
  quality) wanted=("${quality_packages[@]}") ;;
  debian) wanted=("${debian_packages[@]}") ;;
  *) echo "usage: $0 run|test|package|quality|debian" >&2; exit 2 ;;
esac

# A package counts as present when it is installed or an installed package provides it: on a
# system with libsdl2-compat-dev (SDL 3 under the SDL2 API), which provides libsdl2-dev,
# installing the real libsdl2-dev would replace the SDL the player chose.
present=$(dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' 2>/dev/null |
  awk -F '|' '$1 ~ /^.i/ {
    print $2
    count = split($3, provided, ",")
    for (i = 1; i <= count; i++) {
      sub(/^ +/, "", provided[i])
      sub(/ .*/, "", provided[i])
      print provided[i]
    }
  }' | sort -u)
missing=()
for package in "${wanted[@]}"; do
  if ! grep -Fxq -- "$package" <<<"$present"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages that a make target needs, when any are missing.
# Usage: install-packages.sh run|test|package|quality|debian
# `run` is only what building and starting the game takes: neither GoogleTest nor Google
# Benchmark, which only the tests and the benchmarks use.
set -euo pipefail

run_packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libx11-dev libxrandr-dev libwayland-dev)
# The end-to-end tests run the real program under Xvfb on Mesa's OpenGL, with a window manager
# for the desktop full-screen window, weston for the runs with the game as a Wayland client (the
# Wayland side of SDL comes with libsdl2, its EGL with libegl1), xdotool for key presses,
# x11-utils to watch windows, ImageMagick for screenshots and XFixes for the pointer's image; the
# package test builds the .deb, has lintian check it, and checks that its font links to the font
# package's file. The desktops players run (tests/e2e/compositor_lib.sh): sway, KWin with the
# Breeze decorations every Plasma has, and mutter, with Xwayland, a session bus of their own
# (dbus: dbus-daemon, dbus-send), xhost to let root into sway's Xwayland and pgrep (procps) to
# find the Xwayland of the others; a headless mutter (49 on) is seen and driven through its
# screen cast and remote desktop: PipeWire with its session manager, and GStreamer's PipeWire
# source and converter under a Python script (tests/e2e/mutter_remote.py). The input methods
# players keep running (tests/e2e/input_method_lib.sh): IBus with its Wayland front end and the
# libpinyin and anthy engines, fcitx5 with pinyin; XTest to time a key's press. Two monitors and
# the keyboards that come and go (tests/e2e/monitors.sh): grim for pictures of a headless sway,
# wtype and libxkbcommon-dev for the keyboards that come to its seat.
test_packages=("${run_packages[@]}" libgtest-dev libbenchmark-dev xvfb xauth xdotool openbox
               weston imagemagick libgl1-mesa-dri libgl1 libegl1 x11-utils libxfixes-dev
               desktop-file-utils appstream dpkg-dev file lintian fonts-dejavu-core
               sway kwin-wayland kwin-style-breeze mutter xwayland dbus x11-xserver-utils procps
               pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-plugins-base
               gir1.2-gstreamer-1.0 python3 python3-gi
               ibus ibus-wayland ibus-libpinyin ibus-anthy fcitx5 fcitx5-chinese-addons libxtst-dev
               grim wtype libxkbcommon-dev)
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

# apt-get gives up at once when another apt or dpkg holds the package manager's locks (status
# 100, "Could not get lock"), and on a fresh desktop an unattended upgrade holds them for
# minutes after boot. So each apt-get waits until none is held, saying once for whom, for
# METEORKEYS_APT_LOCK_TIMEOUT seconds in all (300), and the script stops with one line after
# that. The locks are fcntl locks (flock cannot see them), on the files where apt-get takes
# them (APT_CONFIG may move them): found in /proc/locks by the file's device and inode.
lockTimeout=${METEORKEYS_APT_LOCK_TIMEOUT:-300}
lockDeadline=""
eval "$(apt-config shell statusFile Dir::State::status/f listsDir Dir::State::lists/d \
  archivesDir Dir::Cache::archives/d)"
lockFiles=("${statusFile%/*}/lock-frontend" "${statusFile%/*}/lock" "${listsDir}lock"
           "${archivesDir}lock")

# "PID FILE" for the first of the lock files that a process holds a lock on, or nothing. The
# PID is -1 for an open file description's lock, and may be 0 for a process out of sight.
heldLock() {
  local file inode device id pid
  for file in "${lockFiles[@]}"; do
    read -r inode device < <(stat -L -c '%i %d' "$file" 2>/dev/null) || continue
    id=$(printf '%02x:%02x:%d' $(((device >> 8 & 0xfff) | (device >> 32 & ~0xfff))) \
      $(((device & 0xff) | (device >> 12 & ~0xff))) "$inode")
    # "1: POSIX  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; a request waiting for it has "->".
    pid=$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks 2>/dev/null)
    if [ -n "$pid" ]; then
      echo "$pid $file"
      return
    fi
  done
}

holder() {
  local name
  if [ "$1" -gt 0 ] && name=$(cat "/proc/$1/comm" 2>/dev/null); then
    echo "process $1 ($name)"
  else
    echo "another process"
  fi
}

waitForPackageManager() {
  local held pid file
  while held=$(heldLock) && [ -n "$held" ]; do
    read -r pid file <<<"$held"
    if [ -z "$lockDeadline" ]; then
      lockDeadline=$((SECONDS + lockTimeout))
      echo "Waiting for the package manager: $(holder "$pid") holds $file (up to $lockTimeout s)"
    fi
    if [ "$SECONDS" -ge "$lockDeadline" ]; then
      echo "$(basename "$0"): gave up after $lockTimeout s waiting for the package manager:" \
        "$(holder "$pid") still holds $file; try again once it is done" >&2
      exit 1
    fi
    sleep 1
  done
}

# apt-get itself waits out a lock taken between the look and its own try, for the time left.
aptGet() {
  waitForPackageManager
  local left=$lockTimeout
  if [ -n "$lockDeadline" ]; then
    left=$((lockDeadline > SECONDS ? lockDeadline - SECONDS : 1))
  fi
  "${sudo[@]}" apt-get -o "DPkg::Lock::Timeout=$left" "$@"
}

export DEBIAN_FRONTEND=noninteractive
aptGet update -qq
aptGet install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Runs `make test` on another Debian release: in a minimal chroot of that release built with
# debootstrap from Debian's own packages, on a clean clone of this checkout's last commit (with
# ../shared beside it when there is one), as a new user of that release would.
#
# Usage: scripts/test-on-debian.sh RELEASE [--sdl2-compat] [--fresh] [--as-user]
#   RELEASE        a suite or code name debootstrap knows: trixie (Debian 13), testing, ...
#   --sdl2-compat  SDL 3 under the SDL2 API: libsdl2-compat-shim and libsdl2-compat-dev in place
#                  of libsdl2-2.0-0 and libsdl2-dev, as Debian 13 offers them
#   --fresh        build the chroot again even when a finished one is there
#   --as-user      run `make test` as a normal user of the chroot, made for the run and removed
#                  after it, once root has installed the packages (the package is then built and
#                  checked, not installed)
#
# Needs root (it asks sudo otherwise) and the network to deb.debian.org (DEBIAN_MIRROR). The
# chroots live in METEORKEYS_CHROOTS (/var/tmp/meteorkeys-chroots), one per release and SDL;
# a later run reuses a finished one after bringing its packages up to date, and builds one
# that an interrupted run left behind again from nothing. Only committed changes are tested.
#
# Everything mounted for the chroot (/proc, /sys, /dev, /dev/pts, /dev/shm, a fresh /tmp) is
# mounted in a mount namespace of the run's own, so it goes away with the run however the run
# ends, and the host never sees it. The tests run in network and IPC namespaces of their own as
# well: their X servers, Wayland compositors and D-Bus sockets cannot meet those of the host or
# of another run, and the packages are all installed before they start.
set -euo pipefail
# Read whole before any of it runs: bash reads a script as it goes, and a checkout that changes
# this file during a run (of half an hour) would otherwise change the rest of the run.
{

usage() {
  echo "usage: $0 RELEASE [--sdl2-compat] [--fresh] [--as-user]   (RELEASE: trixie, testing, ...)" >&2
  exit 2
}

release=""
sdl2Compat=false
fresh=false
asUser=false
for argument in "$@"; do
  case "$argument" in
    --sdl2-compat) sdl2Compat=true ;;
    --fresh) fresh=true ;;
    --as-user) asUser=true ;;
    -*) usage ;;
    *) [ -z "$release" ] || usage; release=$argument ;;
  esac
done
[ -n "$release" ] || usage
case "$release" in
  */* | .*) usage ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=METEORKEYS_CHROOTS,DEBIAN_MIRROR "$0" "$@"
fi

repository=$(cd "$(dirname "$0")/.." && pwd)
cd "$repository"
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
chroots=${METEORKEYS_CHROOTS:-/var/tmp/meteorkeys-chroots}
name=$release
if $sdl2Compat; then
  name=$release-sdl2-compat
fi
root=$chroots/$name
# Written last when the chroot is set up; without it the directory is a leftover to remove.
finished=$root/.meteorkeys-chroot-finished
# Two runs on one chroot would clone into, and test in, the same directory: a second one waits.
mkdir -p "$chroots"
exec {chrootLock}>"$chroots/$name.lock"
if ! flock -n "$chrootLock"; then
  echo "=== $name: another run is using $root; waiting for it to end"
  flock "$chrootLock"
fi

started=$SECONDS
stageStarted=$SECONDS
stageTimes=()
stage() {
  echo "=== $name: $* ($(date -u +%H:%M:%S))"
  stageStarted=$SECONDS
}
stageDone() {
  stageTimes+=("$1: $((SECONDS - stageStarted)) s")
}
testUser=""
summary() {
  local status=$?
  if [ -n "$testUser" ]; then
    # The work tree stays for a look at the logs, no longer owned by a user that is gone.
    [ -z "${work:-}" ] || chown -R 0:0 "$work" 2>/dev/null || true
    inChroot userdel "$testUser" >/dev/null 2>&1 || true
    inChroot groupdel "$testUser" >/dev/null 2>&1 || true
    testUser=""
  fi
  echo "=== $name: stage times"
  local line
  for line in "${stageTimes[@]}"; do
    echo "    $line"
  done
  echo "    total: $((SECONDS - started)) s, exit status $status"
}
trap summary EXIT

scripts/install-packages.sh debian
commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain)" ]; then
  echo "Note: uncommitted changes are not tested; the chroot gets commit $commit."
fi

# Runs a command as root inside the chroot, with the chroot's mounts in a mount namespace of its
# own and a PID namespace whose first process (bash, which reaps whatever the tests leave)
# takes everything with it when it ends. With `isolated` first, also without the host's network
# and IPC.
inChroot() {
  local namespaces=(--mount --propagation private --pid --fork --kill-child)
  if [ "$1" = isolated ]; then
    namespaces+=(--net --ipc)
    shift
  fi
  unshare "${namespaces[@]}" -- bash -c '
    set -e
    root=$1
    shift
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount --bind /dev "$root/dev"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    status=0
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      DEBIAN_FRONTEND=noninteractive "$@" || status=$?
    exit "$status"
  ' bash "$root" "$@"
}

# The only way a path under the chroot could still be mounted in the host's namespace is by
# hand; removing the chroot then would reach into the host's /dev.
refuseMountedChroot() {
  if awk -v root="$root" '$5 == root || index($5, root "/") == 1 { found = 1 } END { exit !found }' \
    /proc/self/mountinfo; then
    echo "FAIL: something is mounted under $root; unmount it before running again" >&2
    exit 1
  fi
}

if $fresh || [ ! -e "$finished" ]; then
  stage "debootstrap $release from $mirror into $root"
  refuseMountedChroot
  rm -rf "$root"
  mkdir -p "$chroots"
  debootstrap --variant=minbase "$release" "$root" "$mirror" >"$chroots/$name.debootstrap.log" 2>&1 ||
    { tail -n 30 "$chroots/$name.debootstrap.log" >&2; echo "FAIL: debootstrap $release failed" >&2; exit 1; }
  # A snapshot of testing can be older than its Release file says it stays valid; only the
  # validity date is not checked, the signatures are.
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99meteorkeys-snapshot"
  # The chroot is thrown away after a crash: dpkg need not sync every file it unpacks.
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/99meteorkeys-unsafe-io"
  # A stable release's players get its updates and security fixes; testing has neither.
  case "$release" in
    testing | unstable | sid) ;;
    *)
      echo "deb $mirror $release-updates main" >>"$root/etc/apt/sources.list"
      echo "deb ${mirror%/debian}/debian-security $release-security main" >>"$root/etc/apt/sources.list"
      ;;
  esac
  # Nothing installed in the chroot starts a service.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  touch "$finished"
  stageDone debootstrap
else
  echo "=== $name: reusing the chroot in $root (--fresh builds it again)"
fi

# The work tree: a clone of the last commit, and the shared directory beside it as in CI.
work=$root/build
refuseMountedChroot
rm -rf "$work"
mkdir -p "$work"
git clone --quiet --no-local --no-checkout "$repository" "$work/meteorkeys"
# The commit may be on no branch (a detached HEAD): fetched by itself, it is there either way.
git -C "$work/meteorkeys" fetch --quiet "$repository" HEAD
git -C "$work/meteorkeys" checkout --quiet --detach "$commit"
if [ -d "$repository/../shared" ]; then
  cp -a "$repository/../shared" "$work/shared"
fi

stage "packages (log: $chroots/$name.packages.log)"
cp /etc/resolv.conf "$root/etc/resolv.conf"
packagesLog=$chroots/$name.packages.log
: >"$packagesLog"
inChrootLogged() {
  inChroot "$@" >>"$packagesLog" 2>&1 ||
    { tail -n 30 "$packagesLog" >&2; echo "FAIL: in the chroot: $*" >&2; exit 1; }
}
inChrootLogged apt-get update
inChrootLogged apt-get dist-upgrade -y
if $sdl2Compat; then
  # The shim takes libsdl2-2.0-0's place; libsdl2-compat-dev provides libsdl2-dev, which
  # libsdl2-image-dev and libsdl2-ttf-dev depend on.
  inChrootLogged apt-get install -y --no-install-recommends libsdl2-compat-shim libsdl2-compat-dev
fi
inChrootLogged bash -c 'cd /build/meteorkeys && scripts/install-packages.sh test'
stageDone packages

# What SDL the tests get: the stock libsdl2-2.0-0 or sdl2-compat on SDL 3.
sdlPackages() {
  { inChroot dpkg-query -W -f '${db:Status-Abbrev} ${Package} ${Version}\n' \
      'libsdl2-2.0-0' 'libsdl2-compat*' 'libsdl3-0' 'libsdl2-dev' 2>/dev/null || true; } |
    awk '$1 == "ii" { print $2, $3 }'
}
sdl=$(sdlPackages)
if $sdl2Compat && ! grep -q '^libsdl2-compat-shim ' <<<"$sdl"; then
  echo "FAIL: libsdl2-compat-shim is not installed after the test packages:" $'\n'"$sdl" >&2
  exit 1
fi
echo "=== $name: $(inChroot sh -c '. /etc/os-release; echo "$PRETTY_NAME"'), g++ \
$(inChroot g++ -dumpfullversion), $(inChroot cmake --version | head -n 1), SDL packages:"
sed 's/^/    /' <<<"$sdl"

testLog=$chroots/$name.make-test.log
status=0
if $asUser; then
  # A user of the chroot's own, which owns the work tree and has no sudo: every package is in.
  testUser=meteorkeys-test
  inChroot useradd --home-dir /build --no-create-home --shell /bin/bash --user-group "$testUser"
  inChroot chown -R "$testUser:" /build
  stage "make test as $testUser (log: $testLog)"
  inChroot isolated setpriv --reuid="$testUser" --regid="$testUser" --init-groups \
    env HOME=/build USER="$testUser" LOGNAME="$testUser" \
    bash -c 'cd /build/meteorkeys && make test' 2>&1 | tee "$testLog" || status=$?
  left=$(inChroot find / -xdev -user "$testUser" -not -path '/build' \
    -not -path '/build/*' 2>/dev/null | head -n 20)
  if [ -n "$left" ]; then
    echo "FAIL: make test as $testUser left files behind:" $'\n'"$left" >&2
    status=1
  fi
else
  stage "make test (log: $testLog)"
  # The chroot is there to be thrown away: the package test may install the .deb it builds.
  inChroot isolated env METEORKEYS_INSTALL_PACKAGE=1 bash -c 'cd /build/meteorkeys && make test' 2>&1 |
    tee "$testLog" || status=$?
fi
stageDone "make test"
echo "=== $name: ctest summaries (plain build, then sanitized):"
grep -E 'tests passed|^Total Test time' "$testLog" | sed 's/^/    /' || echo "    none"
if [ "$status" -eq 0 ] && [ "$sdl" != "$(sdlPackages)" ]; then
  echo "FAIL: make test changed the SDL packages under test:" $'\n'"$(sdlPackages)" >&2
  status=1
fi
exit "$status"
}

#!/usr/bin/env bash
# scripts/install-packages.sh against a package database of stand-ins: a package counts as present
# when it is installed or an installed package provides it, so on a system with sdl2-compat
# (libsdl2-compat-dev provides libsdl2-dev) it never pulls the real libsdl2-dev back in, which
# would replace the SDL the player chose. What is truly missing is installed, and only that.
# Then, with apt's lock files in a throwaway root (APT_CONFIG), a lock held as apt holds it: the
# script says once that it waits and for whom, and installs once the lock is let go; held for
# longer than it waits, it stops with one line and status 1, having run no apt-get.
# Usage: install_packages_test.sh <repository-root> <meteorkeys_hold_lock>
set -euo pipefail

root=$(realpath "${1:-.}")
holdLockTool=$(realpath "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-install-packages.XXXXXX")
holder=""
installer=""
stopProcess() {
  if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
trap 'stopProcess "$installer"; stopProcess "$holder"; rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The database: status, name and what each package provides, as dpkg-query prints them. The
# stand-in answers a query by name as dpkg-query does: only packages of that very name.
cat >"$scratch/database" <<'DATABASE'
ii |cmake|
ii |g++|c++-compiler, c++abi2-dev
ii |make|make-guile
ii |pkgconf|pkg-config (= 1.8.1-4)
ii |libsdl2-compat-dev|libsdl2-dev (= 2.32.54+ds-1)
ii |libsdl2-image-dev|
rc |libsdl2-ttf-dev|
ii |libx11-dev|
ii |libxrandr-dev|
ii |libwayland-dev|
DATABASE
mkdir "$scratch/bin"
cat >"$scratch/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
# -W -f FORMAT [NAME...]: FORMAT is ${Status} for a query by name, the whole table otherwise.
format="" names=()
while [ $# -gt 0 ]; do
  case "$1" in
    -W) ;;
    -f) format=$2; shift ;;
    -f=* | --showformat=*) format=${1#*=} ;;
    *) names+=("$1") ;;
  esac
  shift
done
found=1
while IFS='|' read -r status name provides; do
  if [ ${#names[@]} -eq 0 ]; then
    printf '%s|%s|%s\n' "$status" "$name" "$provides"
  elif [ "$name" = "${names[0]}" ]; then
    case "$status" in
      "ii ") printf 'install ok installed' ;;
      *) printf 'deinstall ok config-files' ;;
    esac
    found=0
  fi
done <"$DATABASE"
[ ${#names[@]} -eq 0 ] || exit "$found"
FAKE
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"$CALLS"\n' "$tool" >"$scratch/bin/$tool"
done
chmod +x "$scratch/bin"/*

# apt's files under a root of the test's own: the real apt-config and apt-get read APT_CONFIG,
# and the script looks for apt's locks where apt-config says apt-get takes them.
aptRoot=$scratch/apt-root
mkdir -p "$aptRoot"/var/lib/dpkg "$aptRoot"/var/lib/apt/lists "$aptRoot"/var/cache/apt/archives/partial \
  "$aptRoot"/etc/apt/apt.conf.d "$aptRoot"/etc/apt/preferences.d "$aptRoot"/etc/apt/sources.list.d
: >"$aptRoot/var/lib/dpkg/status"
: >"$aptRoot/etc/apt/sources.list"
printf 'Dir "%s/";\n' "$aptRoot" >"$scratch/apt.conf"

export DATABASE="$scratch/database" CALLS="$scratch/calls" APT_CONFIG="$scratch/apt.conf"
: >"$CALLS"
PATH="$scratch/bin:$PATH" bash "$root/scripts/install-packages.sh" run >"$scratch/out" 2>&1 ||
  fail "install-packages.sh run failed: $(cat "$scratch/out")"
installed=$(grep -E 'apt-get( .*)? install ' "$CALLS" | sed 's/.*--no-install-recommends //') || true

# libsdl2-ttf-dev has only its configuration files left: it is missing. Everything else is
# installed, or provided (pkg-config by pkgconf, libsdl2-dev by libsdl2-compat-dev).
[ "$installed" = libsdl2-ttf-dev ] ||
  fail "expected to install libsdl2-ttf-dev alone, installed: ${installed:-nothing} (calls: $(tr '\n' ';' <"$CALLS"))"
echo "with libsdl2-compat-dev providing libsdl2-dev: installs \"$installed\""

# Takes the lock on $1 in the background, in `holder`, and returns once it is held.
holdLock() {
  # Emptied here, not by the holder's own redirection: until the holder has opened it, the file
  # would still say "held" for the holder before it.
  : >"$scratch/holder.out"
  "$holdLockTool" "$1" >>"$scratch/holder.out" 2>&1 &
  holder=$!
  local deadline=$((SECONDS + 30))
  until grep -qx held "$scratch/holder.out"; do
    if ! kill -0 "$holder" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: could not hold a lock on $1: $(cat "$scratch/holder.out")" >&2
      exit 1
    fi
    sleep 0.1
  done
}

# The lock is the one apt-get itself waits for.
frontend=$aptRoot/var/lib/dpkg/lock-frontend
holdLock "$frontend"
holderName="process $holder ($(cat "/proc/$holder/comm"))"
if apt-get -o DPkg::Lock::Timeout=0 check >"$scratch/apt.out" 2>&1; then
  fail "apt-get check went on while $frontend was held"
elif ! grep -q "Could not get lock $frontend. It is held by process $holder " "$scratch/apt.out"; then
  fail "apt-get check did not find $frontend held by process $holder: $(cat "$scratch/apt.out")"
fi

# Held as the installer starts, let go while it waits: it says so once, runs no apt-get until
# then, and installs after.
: >"$CALLS"
METEORKEYS_APT_LOCK_TIMEOUT=600 PATH="$scratch/bin:$PATH" \
  bash "$root/scripts/install-packages.sh" run >"$scratch/out" 2>&1 &
installer=$!
deadline=$((SECONDS + 60))
until grep -q '^Waiting for the package manager' "$scratch/out"; do
  if ! kill -0 "$installer" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    break
  fi
  sleep 0.1
done
waiting=$(grep '^Waiting for the package manager' "$scratch/out") || true
[ "$waiting" = "Waiting for the package manager: $holderName holds $frontend (up to 600 s)" ] ||
  fail "with $frontend held the installer did not say it waits for $holderName: $(cat "$scratch/out")"
# A moment later it is still waiting, and still quiet.
sleep 2
kill -0 "$installer" 2>/dev/null || fail "the installer ended while $frontend was held: $(cat "$scratch/out")"
[ ! -s "$CALLS" ] || fail "the installer ran apt-get while $frontend was held: $(tr '\n' ';' <"$CALLS")"
stopProcess "$holder"
status=0
deadline=$((SECONDS + 60))
while kill -0 "$installer" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
  sleep 0.1
done
if kill -0 "$installer" 2>/dev/null; then
  fail "the installer still waited 60 s after the lock was let go: $(cat "$scratch/out")"
  stopProcess "$installer"
else
  wait "$installer" || status=$?
fi
installer=""
installed=$(grep -E 'apt-get( .*)? install ' "$CALLS" | sed 's/.*--no-install-recommends //') || true
if [ "$status" -ne 0 ] || [ "$installed" != libsdl2-ttf-dev ]; then
  fail "after the lock was let go the installer ended with status $status and installed" \
    "${installed:-nothing}: $(cat "$scratch/out")"
fi
[ "$(grep -c 'Waiting' "$scratch/out")" -eq 1 ] ||
  fail "the installer said $(grep -c Waiting "$scratch/out") times that it waits, not once: $(cat "$scratch/out")"
echo "lock held, then let go: \"$waiting\", then installs \"$installed\" with status $status"

# Held for longer than the installer waits: one line on standard error, status 1, no apt-get.
lists=$aptRoot/var/lib/apt/lists/lock
holdLock "$lists"
holderName="process $holder ($(cat "/proc/$holder/comm"))"
: >"$CALLS"
status=0
METEORKEYS_APT_LOCK_TIMEOUT=3 PATH="$scratch/bin:$PATH" timeout 120 \
  bash "$root/scripts/install-packages.sh" run >"$scratch/out" 2>"$scratch/err" || status=$?
stopProcess "$holder"
expected="install-packages.sh: gave up after 3 s waiting for the package manager: $holderName"
expected+=" still holds $lists; try again once it is done"
[ "$status" -eq 1 ] || fail "with $lists held throughout the installer ended with status $status, not 1"
[ "$(cat "$scratch/err")" = "$expected" ] ||
  fail "with $lists held throughout the installer said on standard error:"$'\n'"$(cat "$scratch/err")"
[ ! -s "$CALLS" ] || fail "the installer ran apt-get with $lists held: $(tr '\n' ';' <"$CALLS")"
echo "lock held throughout: status $status and \"$(cat "$scratch/err")\""

[ "$failures" -eq 0 ] || exit 1

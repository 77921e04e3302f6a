#!/usr/bin/env bash
# scripts/install-packages.sh against a package database of stand-ins: a package counts as present
# when it is installed or an installed package provides it, so on a system with sdl2-compat
# (libsdl2-compat-dev provides libsdl2-dev) it never pulls the real libsdl2-dev back in, which
# would replace the SDL the player chose. What is truly missing is installed, and only that.
# Usage: install_packages_test.sh <repository-root>
set -euo pipefail

root=$(realpath "${1:-.}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-install-packages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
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

export DATABASE="$scratch/database" CALLS="$scratch/calls"
: >"$CALLS"
PATH="$scratch/bin:$PATH" bash "$root/scripts/install-packages.sh" run >"$scratch/out" 2>&1 ||
  fail "install-packages.sh run failed: $(cat "$scratch/out")"
installed=$(grep -E 'apt-get( .*)? install ' "$CALLS" | sed 's/.*--no-install-recommends //') || true

# libsdl2-ttf-dev has only its configuration files left: it is missing. Everything else is
# installed, or provided (pkg-config by pkgconf, libsdl2-dev by libsdl2-compat-dev).
[ "$installed" = libsdl2-ttf-dev ] ||
  fail "expected to install libsdl2-ttf-dev alone, installed: ${installed:-nothing} (calls: $(tr '\n' ';' <"$CALLS"))"
echo "with libsdl2-compat-dev providing libsdl2-dev: installs \"$installed\""

[ "$failures" -eq 0 ] || exit 1

#!/usr/bin/env bash
# The Debian package builds byte for byte the same twice, as Debian's own check of every package
# builds it: once from the given build directory (the one `make test` made), and once by
# `make package` in a copy of the sources at another path, with a fresh build directory inside
# it, seconds later, with the copied files dated now, another umask, locale and time zone. Its
# dates are those of the newest changelog entry, or SOURCE_DATE_EPOCH when the builder sets it.
# On a difference it shows diffoscope's report when diffoscope is installed, and otherwise names
# the first member of the package that differs.
# Usage: reproducible_package_test.sh <path-to-built-meteorkeys> <repository-root>
set -euo pipefail

binary=$(readlink -f "$1")
build_dir=$(dirname "$binary")
root=$(realpath "$2")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in ar cmp cpack dpkg-parsechangelog make readelf tar; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (make test-packages installs it)"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-reproducible.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The first: what `make package` does in the given build directory, into a directory of our own.
(umask 022 && LC_ALL=C TZ=UTC timeout 600 cpack -G DEB --config "$build_dir/CPackConfig.cmake" \
  -B "$scratch/first") >"$scratch/first.log" 2>&1 ||
  fail "cpack could not build the package:"$'\n'"$(cat "$scratch/first.log")"
first=$(ls "$scratch"/first/meteorkeys_*.deb)

# The second: `make package` itself in a copy at another, longer path, with the same build type.
# Build directories (any directory holding a CMakeCache.txt) and the repository are left behind.
copy="$scratch/elsewhere/meteorkeys-copy"
mkdir -p "$copy"
tar -C "$root" --exclude-tag-all=CMakeCache.txt --exclude=./.git -cf - . | tar -C "$copy" -xmf -
cacheValue() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
arguments="-DCMAKE_BUILD_TYPE=$(cacheValue CMAKE_BUILD_TYPE) -DMETEORKEYS_WERROR=$(cacheValue METEORKEYS_WERROR)"
# The make that runs `make test` passes its own flags down through the environment.
(cd "$copy" && umask 002 && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL LC_ALL=C.UTF-8 \
  TZ=Pacific/Chatham timeout 1200 make package BUILD_DIR=build-again "CMAKE_ARGS=$arguments" \
  JOBS="$(nproc)") >"$scratch/second.log" 2>&1 ||
  fail "make package in a copy of the sources failed:"$'\n'"$(tail -n 40 "$scratch/second.log")"
second=$(ls "$copy"/build-again/meteorkeys_*.deb)

# The listing of an archive in a package: each member's mode, owner, size, date and name.
listing() {
  TZ=UTC tar -tv --full-time -f "$1"
}

# The .deb's own members, but for their sizes: a member whose contents differ is looked into.
arHeaders() {
  TZ=UTC ar tv "$1" | awk '{ $3 = ""; print }'
}

# Names the first member that differs between two .debs, on standard output.
firstDifference() {
  local a=$1 b=$2 work=$scratch/compare member line
  mkdir -p "$work/a" "$work/b"
  (cd "$work/a" && ar x "$a") && (cd "$work/b" && ar x "$b")
  if [ "$(arHeaders "$a")" != "$(arHeaders "$b")" ]; then
    echo "the .deb archives' own members differ in their names, modes or dates:"
    diff <(arHeaders "$a") <(arHeaders "$b") | grep '^[<>]' | head -n 4
    return
  fi
  # The files first: the control member's md5sums differs whenever one of them does.
  for member in $(ar t "$a" | grep '^data'; ar t "$a" | grep -v '^data'); do
    cmp -s "$work/a/$member" "$work/b/$member" && continue
    if [ "$member" = debian-binary ]; then
      echo "member debian-binary differs"
      return
    fi
    mkdir -p "$work/a.$member" "$work/b.$member"
    tar -xf "$work/a/$member" -C "$work/a.$member"
    tar -xf "$work/b/$member" -C "$work/b.$member"
    line=$(diff <(listing "$work/a/$member") <(listing "$work/b/$member") | grep -m 1 '^[<>]') || true
    if [ -n "$line" ]; then
      echo "in $member the member $(awk '{ print $7 }' <<<"$line") differs in its place, mode," \
        "owner, size or date:"
      diff <(listing "$work/a/$member") <(listing "$work/b/$member") | grep '^[<>]' | head -n 4
      return
    fi
    while read -r line; do
      [ -f "$work/a.$member/$line" ] || continue
      cmp -s "$work/a.$member/$line" "$work/b.$member/$line" && continue
      echo "in $member the file $line differs: $(cmp "$work/a.$member/$line" "$work/b.$member/$line" |
        sed 's/^.* differ: //')"
      if readelf -n "$work/a.$member/$line" >/dev/null 2>&1; then
        echo "GNU build IDs: $(readelf -n "$work/a.$member/$line" | awk '/Build ID/ { print $3 }')" \
          "against $(readelf -n "$work/b.$member/$line" | awk '/Build ID/ { print $3 }')"
      fi
      return
    done < <(tar -tf "$work/a/$member")
    echo "$member differs as an archive though every member in it is the same (its compression?)"
    return
  done
  echo "the .debs differ, though no member does"
}

if ! cmp -s "$first" "$second"; then
  echo "FAIL: two builds of the package differ:" >&2
  echo "  $(sha256sum "$first")" >&2
  echo "  $(sha256sum "$second")" >&2
  if command -v diffoscope >/dev/null; then
    timeout 600 diffoscope --text - "$first" "$second" 2>&1 | head -n 200 >&2 || true
  else
    firstDifference "$first" "$second" >&2
    echo "(diffoscope, where installed, shows the whole difference)" >&2
  fi
  exit 1
fi
echo "two builds, in $build_dir and $copy/build-again, give the same package:" \
  "sha256 $(sha256sum "$first" | cut -d' ' -f1)"

# Every date in it, the archive's own members' and every file's, is the changelog's newest
# entry's; with SOURCE_DATE_EPOCH set, it is that.
datesAre() {
  local deb=$1 epoch=$2 work=$scratch/dates dates member
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && ar x "$deb")
  dates=$(TZ=UTC ar tv "$deb" | awk '{ print $4, $5, $6, $7 }' | sort -u)
  [ "$dates" = "$(LC_ALL=C TZ=UTC date -d "@$epoch" '+%b %e %H:%M %Y' | tr -s ' ')" ] ||
    fail "the .deb's members are dated $dates, not $(date -u -d "@$epoch")"
  for member in control.tar.gz data.tar.gz; do
    dates=$(TZ=UTC tar -tv --full-time -f "$work/$member" | awk '{ print $4, $5 }' | sort -u)
    [ "$dates" = "$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] ||
      fail "the files in $member are dated"$'\n'"$dates"$'\n'"not $(date -u -d "@$epoch")"
  done
}
changelogTime=$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Timestamp)
datesAre "$first" "$changelogTime"
echo "every date in it is the newest changelog entry's, $(date -u -d "@$changelogTime")"
builderTime=$((changelogTime + 86400 * 3 + 7))
(umask 022 && SOURCE_DATE_EPOCH=$builderTime timeout 600 cpack -G DEB \
  --config "$build_dir/CPackConfig.cmake" -B "$scratch/builder") >"$scratch/builder.log" 2>&1 ||
  fail "cpack could not build the package:"$'\n'"$(cat "$scratch/builder.log")"
datesAre "$(ls "$scratch"/builder/meteorkeys_*.deb)" "$builderTime"
echo "with SOURCE_DATE_EPOCH set by the builder, every date is that: $(date -u -d "@$builderTime")"

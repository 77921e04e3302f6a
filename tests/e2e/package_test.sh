#!/usr/bin/env bash
# Builds the Debian package from the build directory of the given program and holds it to what
# Debian would ship: lintian reports no error and no warning, the program carries the hardening
# of Debian's own builds, and the launcher in /usr/games finds the program and the assets that
# the package installs.
# Usage: package_test.sh <path-to-built-meteorkeys> <repository-root>
set -euo pipefail

binary=$(readlink -f "$1")
build_dir=$(dirname "$binary")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps lintian readelf; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (make test-packages installs it)"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

timeout 600 cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" \
  >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$scratch"/out/meteorkeys_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack built no single meteorkeys_*.deb"
deb=${debs[0]}

# Info tags are reported too, so that a missing hardening shows (lintian lists it as info).
timeout 600 lintian --display-level '>=info' --fail-on none "$deb" >"$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log" >&2; fail "lintian could not check the package"; }
cat "$scratch/lintian.log"
if grep -E '^[EW]: ' "$scratch/lintian.log" >"$scratch/complaints"; then
  fail "lintian reports errors or warnings on $(basename "$deb"):" $'\n'"$(cat "$scratch/complaints")"
fi
if grep -E '^I: .* hardening-' "$scratch/lintian.log" >"$scratch/complaints"; then
  fail "lintian misses hardening:" $'\n'"$(cat "$scratch/complaints")"
fi

root="$scratch/root"
dpkg-deb -x "$deb" "$root"

# The launcher changes into the data directory and starts the program; both must be in the
# package, with the assets the game opens relative to that directory.
launcher="$root/usr/games/meteorkeys"
[ -x "$launcher" ] || fail "no executable launcher /usr/games/meteorkeys in the package"
data_dir=$(sed -n "s/^cd -- '\(.*\)' || exit 1\$/\1/p" "$launcher")
program=$(sed -n "s/^exec '\(.*\)' \"\$@\"\$/\1/p" "$launcher")
[ -n "$data_dir" ] && [ -n "$program" ] ||
  fail "the launcher does not change into a directory and start a program:"$'\n'"$(cat "$launcher")"
for asset in resources/player.png Resources/asteroid.png resources/font/Share-TechMono.ttf; do
  [ -f "$root$data_dir/$asset" ] || fail "the launcher's directory $data_dir has no $asset"
done
[ -x "$root$program" ] || fail "the launcher starts $program, which the package does not hold"

# The hardening Debian's builds get, read from the packaged program itself. The listings are
# kept in files: grep -q stopping early would break a pipe from readelf under pipefail.
elf="$root$program"
readelf -W -h "$elf" >"$scratch/header"
readelf -W -l "$elf" >"$scratch/segments"
readelf -W -d "$elf" >"$scratch/dynamic"
readelf -W --dyn-syms "$elf" >"$scratch/symbols"
grep -Eq 'Type:[[:space:]]+DYN' "$scratch/header" || fail "the program is not position independent"
grep -q 'GNU_RELRO' "$scratch/segments" || fail "the program has no RELRO segment"
grep -Eq '\((FLAGS|FLAGS_1)\).*\bNOW\b' "$scratch/dynamic" ||
  fail "the program does not bind immediately (-Wl,-z,now)"
grep -q '__stack_chk_fail' "$scratch/symbols" || fail "the program is not built with the stack protector"
grep -Eq '__[a-z_]+_chk(@|$| )' "$scratch/symbols" ||
  fail "the program calls no fortified libc function (_FORTIFY_SOURCE)"

# Machine-readable copyright naming the code's licence and the font's.
copyright="$root/usr/share/doc/meteorkeys/copyright"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "the copyright file is not in the machine-readable format"
for licence in Expat Bitstream-Vera; do
  grep -q "^License: $licence\$" "$copyright" || fail "the copyright file does not name $licence"
done
grep -q '^Files: resources/font/\*$' "$copyright" || fail "the copyright file does not cover the font"

echo "$(basename "$deb"): no lintian error or warning, hardened, launcher and assets in place"

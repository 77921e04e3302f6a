#!/usr/bin/env bash
# Builds the Debian package from the build directory of the given program and holds it to what
# Debian would ship: lintian reports no error and no warning, the program carries the hardening
# of Debian's own builds, the launcher in /usr/games finds the program and the assets that the
# package installs, and the font comes from Debian's font package. With
# METEORKEYS_INSTALL_PACKAGE=1 it also installs the package, starts it and purges it.
# Usage: package_test.sh <path-to-built-meteorkeys> <repository-root>
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=menu_session_lib.sh
source "$(dirname "$0")/menu_session_lib.sh"

binary=$(readlink -f "$1")
build_dir=$(dirname "$binary")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps lintian readelf realpath; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (make test-packages installs it)"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# As `make package` runs it: the modes of the archive's own members come from the umask.
umask 022
timeout 600 cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" \
  >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$scratch"/out/meteorkeys_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack built no single meteorkeys_*.deb"
deb=${debs[0]}

# Info tags are reported too, so that a missing hardening shows (lintian lists it as info).
# lintian leaves a file of its index of ELF files in TMPDIR (mldbm-elf-*, Debian 12's 2.116 does):
# it goes with the scratch directory.
mkdir "$scratch/lintian-tmp"
TMPDIR="$scratch/lintian-tmp" timeout 600 lintian --display-level '>=info' --fail-on none "$deb" \
  >"$scratch/lintian.log" 2>&1 ||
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
for asset in resources/player.png Resources/asteroid.png; do
  [ -f "$root$data_dir/$asset" ] || fail "the launcher's directory $data_dir has no $asset"
done
[ -x "$root$program" ] || fail "the launcher starts $program, which the package does not hold"

# The font is Debian's own DejaVu Sans Mono: the package links to the font package's file,
# relatively within /usr as Debian wants, and depends on the package that holds it on this
# release.
systemFont=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
font="$data_dir/resources/font/Share-TechMono.ttf"
[ -L "$root$font" ] || fail "the package ships a copy of the font at $font instead of Debian's"
link=$(readlink "$root$font")
case "$link" in
  /*) fail "the font link $font -> $link is absolute" ;;
esac
[ "$(realpath -m "$(dirname "$font")/$link")" = "$systemFont" ] ||
  fail "the font link $font -> $link does not reach $systemFont"
fontPackage=$(dpkg-query -S "$systemFont" 2>/dev/null | cut -d: -f1) ||
  fail "no installed package holds $systemFont (make test-packages installs fonts-dejavu-core)"
depends=$(dpkg-deb -f "$deb" Depends)
grep -Eq "(^|[,|] *)$fontPackage( |,|\$)" <<<"$depends" ||
  fail "the package does not depend on $fontPackage, which holds $systemFont here: $depends"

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

# On a machine kept for the purpose (the chroots of scripts/test-on-debian.sh set
# METEORKEYS_INSTALL_PACKAGE=1), the package is installed for real and started as a player
# starts it: its dependencies hold on this release, and the installed game finds its program,
# its assets and Debian's font. It is purged again afterwards.
if [ "${METEORKEYS_INSTALL_PACKAGE:-}" != 1 ]; then
  echo "not installed: METEORKEYS_INSTALL_PACKAGE=1 installs and starts it, on a throwaway system"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || fail "installing the package needs root"
if dpkg-query -W -f '${db:Status-Abbrev}' meteorkeys 2>/dev/null | grep -q '^.i'; then
  fail "a meteorkeys package is installed already; this test installs and purges its own"
fi
trap 'dpkg --purge meteorkeys >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
  fail "the package does not install here:"$'\n'"$(cat "$scratch/dpkg.log")"
mkdir "$scratch/home"
(cd "$scratch/home" && menuSession /usr/games/meteorkeys "$scratch") ||
  fail "the installed package's /usr/games/meteorkeys did not show the menu and quit cleanly"
dpkg --purge meteorkeys >"$scratch/dpkg.log" 2>&1 ||
  fail "the package does not purge:"$'\n'"$(cat "$scratch/dpkg.log")"
[ ! -e /usr/games/meteorkeys ] || fail "/usr/games/meteorkeys is left after the purge"
echo "installed with dpkg, started from /usr/games/meteorkeys (menu title with $titlePixels white" \
  "pixels, Escape quit with status 0) and purged"

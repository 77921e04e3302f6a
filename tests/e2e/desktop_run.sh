# shellcheck shell=bash disable=SC2034
# The start of an end-to-end script that plays the real game on a desktop: sourced first thing,
# with the time limit in seconds and then the script's own arguments,
#   source desktop_run.sh LIMIT <meteorkeys-binary> <repository-root> [x11|openbox|wayland]
# It runs the script again, with the same arguments and within the limit, inside an X server of
# its own (xvfb-run, a 1920 x 1080 screen); there it sets `binary`, `root` and `desktopName`,
# makes the scratch directory, sources play_lib.sh, starts the desktop, and leaves the program,
# the desktop and the scratch directory to be cleaned up on exit.

binary=$(realpath "$2")
root=$(realpath "$3")
desktopName=${4:-x11}

# Marked with the script's own name, so that a script started by this one is not taken for it.
if [ "${METEORKEYS_DESKTOP_RUN:-}" != "$0" ]; then
  export METEORKEYS_DESKTOP_RUN=$0
  exec timeout "$1" xvfb-run -a -s "-noreset -screen 0 1920x1080x24" bash "$0" "$binary" "$root" \
    "$desktopName"
fi

scratch=$(mktemp -d)
# shellcheck source-path=SCRIPTDIR source=play_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/play_lib.sh"
trap 'stopProgram; stopDesktop; rm -rf "$scratch"' EXIT
startDesktop "$desktopName"

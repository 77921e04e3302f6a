# The sourcing script sets the inputs below and reads the results.
# shellcheck shell=bash disable=SC2154,SC2034
# The Wayland desktops that players run, each started from Debian's packages nested in the X
# server of xvfb-run: its output is one X window covering the X screen, whose screenshots are the
# output's own pixels, and it reads the keys xdotool presses in that window as a compositor reads
# its seat's keyboard, through its own keyboard layout. Each brings its Xwayland for X11 clients.
# Sourced, not run; it is not a test of its own.
#   sway    sway on wlroots' X11 backend, composited on the CPU (pixman: the test machines have
#           no GPU); it will not run as root, so as root it runs as `nobody`, which Debian always
#           has, and as anyone else as the user running the tests, like every other server here
#   kwin    KWin (kwin_wayland) on its X11 backend, with the Breeze decorations every Plasma
#           has, or with none (compositorDecorations=none), as KWin is with no plugin installed
#   mutter  mutter --nested, its dummy monitor the X screen's size; mutter 49 and later have no
#           nested mode, and run --headless with a virtual monitor of that size instead, seen
#           and driven through mutter's own screen cast and remote desktop (mutter_remote.py)
# Expects a scratch directory in $scratch and DISPLAY naming the X server. Everything the desktop
# writes (configuration, caches, runtime files, its session bus) goes into a directory of its
# own, and stopCompositor ends the desktop, its Xwayland and its bus and removes it all.
#
# startCompositor NAME SCALE [LAYOUT]
#   Starts desktop NAME with its one output at SCALE (1, 1.25, 1.5, 2) and the keyboard layout
#   LAYOUT (an XKB layout list, "us" by default; "us,ru:1" has the second layout active), which
#   only kwin takes here: nested sway takes the layout group from each X key event. Sets
#   `compositorName`, `compositorScale`, `screenWidth` and `screenHeight` (the output's pixels),
#   `compositorWindow` (the output's X window, which holds the focus for key presses; none for
#   a headless mutter, whose screenshots and keys `shoot` and `press` then take through mutter),
#   `compositorX` (the display of its Xwayland), `xwaylandWidth` and `xwaylandHeight` (the size
#   of Xwayland's screen) and fills `gameEnvironment` for a client that has both the Wayland and
#   the X11 display, as in a player's Wayland session; clientEnvironment narrows it.
#   With `compositorInputMethod` naming a program, kwin starts it as its input method, as Plasma
#   starts the one its Virtual Keyboard setting names.
# clientEnvironment default|x11|wayland
#   default leaves the choice of driver to the game and SDL; x11 and wayland ask for that window,
#   as a player would with SDL_VIDEODRIVER.
# compositorDecorations=breeze|none
#   Set before startCompositor kwin: KWin with the Breeze decoration plugin (the default) or with
#   none, when KWin asks Wayland clients to draw their own decorations.
# mutterMode
#   Prints how this machine's mutter runs here: nested or headless.
# stopCompositor
#   Ends the desktop and removes its files; a no-op when none runs.
#
# Several outputs, as a laptop with a monitor beside it: set `compositorOutputs` before
# startCompositor to a list of WxH@SCALE, one per output, which sway, kwin and mutter take (kwin
# and mutter give them all the first one's size and scale). Their X windows then stand side by
# side on the X screen, left to right in that order, in `outputWindows`, and `compositorWindow`
# is the first; the X screen must be wide and high enough for them. The SCALE given to
# startCompositor is then not used. sway's outputs are X11-1, X11-2, ... in the same order. A
# nested mutter shows its outputs side by side in its one window, which must cover the X
# screen, and fills no `outputWindows`; a headless one has them side by side as virtual
# monitors, and its `shoot` and `movePointer X Y` (the pointer to that pixel) take the one
# numbered `compositorCastOutput`, from 1 (the first by default).
# With `compositorBackend=headless`, sway runs on wlroots' headless backend instead: outputs
# HEADLESS-1, ... that no X window shows (grim takes their pictures), and a seat with no
# keyboard until a client makes one (a virtual keyboard, as wtype's).

compositorName=""
compositorScale=1
compositorProcess=""
sessionBus=""
compositorHome=""
compositorWindow=""
compositorSocket=""
compositorX=""
compositorXAuthority=""
compositorXwayland=""
compositorOutputs=()
compositorBackend=x11
outputWindows=()
xwaylandWidth=0
xwaylandHeight=0
gameRuntime=""
gameEnvironment=()
compositorDecorations=breeze
compositorInputMethod=""
compositorRemote=""
remoteRequests=""
compositorCastOutput=1
# sway refuses to run as root, and only then: run by root, it runs as nobody (util-linux's
# setpriv, in every Debian), which must be able to reach its files and let root into its
# Xwayland. Anyone else runs it as themselves.
swayAsNobody=false
asSwayUser=()
if [ "$(id -u)" -eq 0 ]; then
  swayAsNobody=true
  asSwayUser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

compositorFailed() {
  echo "FAIL: $compositorName: $1: $(tail -c 800 "$compositorHome/compositor.log" 2>/dev/null)" >&2
  exit 1
}

# Waits up to $2 seconds for the command in $3... to succeed while the desktop runs.
waitForCompositor() {
  local what=$1 deadline=$((SECONDS + $2))
  shift 2
  until "$@"; do
    kill -0 "$compositorProcess" 2>/dev/null || compositorFailed "it ended at start-up"
    [ "$SECONDS" -lt "$deadline" ] || compositorFailed "$what"
    sleep 0.2
  done
}

# The XKB layout list of LAYOUT ("us,ru:1" -> "us,ru") and the index of its active layout (1).
layoutList() { echo "${1%%:*}"; }
activeLayout() { [ "${1#*:}" != "$1" ] && echo "${1#*:}" || echo 0; }

startCompositor() {
  compositorName=$1
  compositorScale=$2
  local layout=${3:-us} tool
  for tool in xdotool xwininfo xhost dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null ||
      { echo "FAIL: $tool is not installed (make test-packages installs it)" >&2; exit 1; }
  done
  if ! read -r screenWidth screenHeight < <(xdotool getdisplaygeometry 2>/dev/null); then
    echo "FAIL: the X server on display ${DISPLAY:-(none)} does not answer" >&2
    exit 1
  fi
  if $swayAsNobody && [ "$compositorName" = sway ]; then
    # sway reads its files as nobody: the directory is its, in a place every user can reach.
    compositorHome=$(mktemp -d /tmp/meteorkeys-desktop.XXXXXX)
    chmod 755 "$compositorHome"
  else
    compositorHome=$(mktemp -d "${TMPDIR:-/tmp}/meteorkeys-desktop.XXXXXX")
  fi
  mkdir -m 700 "$compositorHome/runtime"
  mkdir "$compositorHome/home" "$compositorHome/config"
  gameRuntime=$compositorHome/game-runtime
  mkdir -m 700 "$gameRuntime"
  startSessionBus
  local bus=$DBUS_SESSION_BUS_ADDRESS
  local common=(HOME="$compositorHome/home" XDG_CONFIG_HOME="$compositorHome/config"
    XDG_DATA_HOME="$compositorHome/home/data" XDG_CACHE_HOME="$compositorHome/home/cache"
    XDG_RUNTIME_DIR="$compositorHome/runtime" DBUS_SESSION_BUS_ADDRESS="$bus"
    DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" PATH="/usr/bin:/bin:/usr/sbin:/sbin" LANG=C.UTF-8
    NO_AT_BRIDGE=1 QT_ACCESSIBILITY=0)
  case "$compositorName" in
    kwin) startKWin "$layout" ;;
    sway | mutter)
      [ "$layout" = us ] || { echo "FAIL: only kwin takes a keyboard layout here" >&2; exit 1; }
      if [ "$compositorName" = sway ]; then startSway; else startMutter; fi
      ;;
    *)
      echo "FAIL: no desktop called \"$compositorName\" (sway, kwin or mutter)" >&2
      exit 1
      ;;
  esac
  if [ -n "$compositorRemote" ] || [ "$compositorBackend" = headless ]; then
    compositorWindow=""
  else
    if [ "${#compositorOutputs[@]}" -gt 0 ] && [ "$compositorName" != mutter ]; then
      arrangeOutputWindows
    else
      compositorWindow=$(outputWindow)
      [ -n "$compositorWindow" ] || compositorFailed "its output window did not cover the X screen"
    fi
    xdotool windowfocus --sync "$compositorWindow" >/dev/null 2>&1 || true
    # The X pointer rests in the bottom-left corner, where the layout has nothing but stars.
    xdotool mousemove 0 $((screenHeight - 1)) >/dev/null 2>&1 || true
  fi
  waitForCompositor "its Xwayland did not answer within 60 s" 60 xwaylandAnswers
  compositorXwayland=$(tr -dc '0-9' 2>/dev/null <"/tmp/.X${compositorX#:}-lock" || true)
  read -r xwaylandWidth xwaylandHeight < <(DISPLAY=$compositorX XAUTHORITY=$compositorXAuthority \
    xdotool getdisplaygeometry)
  gameEnvironment=(-u SDL_VIDEODRIVER "WAYLAND_DISPLAY=$compositorSocket" "DISPLAY=$compositorX"
    "XAUTHORITY=$compositorXAuthority" "XDG_RUNTIME_DIR=$gameRuntime"
    "DBUS_SESSION_BUS_ADDRESS=$bus")
}

clientEnvironment() {
  if [ "$1" != default ]; then
    gameEnvironment+=("SDL_VIDEODRIVER=$1")
  fi
}

# The X window of the desktop's output, once it is mapped and covers the X screen; nothing
# before. Not every desktop names it.
outputWindow() {
  local deadline=$((SECONDS + 60)) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    for id in $(xwininfo -root -children 2>/dev/null |
      awk -v size="${screenWidth}x$screenHeight+0+0" '$1 ~ /^0x/ && index($0, " " size " ") { print $1 }'); do
      if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        echo "$id"
        return 0
      fi
    done
    kill -0 "$compositorProcess" 2>/dev/null || return 0
    sleep 0.2
  done
}

# The outputs' X windows, once each is mapped at its output's size, moved to stand side by side
# from the X screen's left edge: nothing manages windows on it, so each keeps its place.
arrangeOutputWindows() {
  local deadline=$((SECONDS + 60)) output size id x=0 found
  outputWindows=()
  for output in "${compositorOutputs[@]}"; do
    size=${output%@*}
    found=""
    while [ -z "$found" ]; do
      # Of windows of one size, the one made first (the lowest id) is the first output.
      for id in $(xwininfo -root -children 2>/dev/null |
        awk -v size="$size" '$1 ~ /^0x/ && index($0, " " size "+") { print $1 }' |
        while read -r id; do printf '%d %s\n' "$id" "$id"; done | sort -n | cut -d' ' -f2); do
        if [[ " ${outputWindows[*]} " != *" $id "* ]] &&
          xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
          found=$id
          break
        fi
      done
      [ -n "$found" ] && break
      kill -0 "$compositorProcess" 2>/dev/null || compositorFailed "it ended at start-up"
      [ "$SECONDS" -lt "$deadline" ] || compositorFailed "no output window of $size showed"
      sleep 0.2
    done
    xdotool windowmove --sync "$found" "$x" 0 >/dev/null 2>&1 || xdotool windowmove "$found" "$x" 0
    outputWindows+=("$found")
    x=$((x + ${size%x*}))
  done
  compositorWindow=${outputWindows[0]}
}

xwaylandAnswers() {
  [ -n "$compositorX" ] || return 1
  DISPLAY=$compositorX XAUTHORITY=$compositorXAuthority xdotool getdisplaygeometry \
    >/dev/null 2>&1
}

# sway on wlroots' X11 backend. Its X connection takes the X server's cookie, in a copy of its
# own. `xwayland force` starts Xwayland with sway rather than for the first X client. Run as
# nobody, it owns the copy and its directories, and lets root (the game) into its Xwayland.
startSway() {
  cp "${XAUTHORITY:-/dev/null}" "$compositorHome/xauthority" 2>/dev/null ||
    : >"$compositorHome/xauthority"
  local outputs=("${screenWidth}x$screenHeight@$compositorScale") i
  [ "${#compositorOutputs[@]}" -eq 0 ] || outputs=("${compositorOutputs[@]}")
  # wlroots' X11 backend unplugs an output whose window is asked to close only if the atoms of
  # that request existed when it started.
  [ -z "${METEORKEYS_CLOSE_WINDOW:-}" ] || "$METEORKEYS_CLOSE_WINDOW" --intern
  local prefix=X11
  [ "$compositorBackend" != headless ] || prefix=HEADLESS
  for i in "${!outputs[@]}"; do
    echo "output $prefix-$((i + 1)) resolution ${outputs[i]%@*} scale ${outputs[i]#*@}"
  done >"$compositorHome/config/sway"
  cat >>"$compositorHome/config/sway" <<CONFIG
xwayland force
default_border none
exec printf '%s' "\$DISPLAY" >$compositorHome/runtime/x-display.new && mv $compositorHome/runtime/x-display.new $compositorHome/runtime/x-display
CONFIG
  if $swayAsNobody; then
    chown -R nobody "$compositorHome/runtime" "$compositorHome/home" \
      "$compositorHome/config" "$compositorHome/xauthority"
  fi
  env -i "${common[@]}" XAUTHORITY="$compositorHome/xauthority" WLR_BACKENDS=$compositorBackend \
    WLR_X11_OUTPUTS=${#outputs[@]} WLR_HEADLESS_OUTPUTS=${#outputs[@]} WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 "${asSwayUser[@]}" sway -c "$compositorHome/config/sway" \
    >"$compositorHome/compositor.log" 2>&1 &
  compositorProcess=$!
  waitForCompositor "it made no Wayland socket within 60 s" 60 swaySocket
  # The first exec runs once Xwayland is up, with its display in DISPLAY.
  waitForCompositor "its Xwayland did not start within 60 s" 60 \
    test -s "$compositorHome/runtime/x-display"
  compositorX=$(cat "$compositorHome/runtime/x-display")
  compositorXAuthority=""
  if $swayAsNobody; then
    waitForCompositor "nobody could not let root into Xwayland within 60 s" 60 \
      env -i DISPLAY="$compositorX" "${asSwayUser[@]}" xhost +si:localuser:root
  fi
}

# A script for the desktop to run once X clients may connect: it notes DISPLAY and XAUTHORITY.
xDisplayNote() {
  cat >"$compositorHome/note-x-display" <<NOTE
#!/bin/sh
printf '%s\\n%s\\n' "\$DISPLAY" "\${XAUTHORITY:-}" >"$compositorHome/x-display.new" &&
  mv "$compositorHome/x-display.new" "$compositorHome/x-display"
NOTE
  chmod 755 "$compositorHome/note-x-display"
  echo "$compositorHome/note-x-display"
}

xDisplayNoted() {
  [ -s "$compositorHome/x-display" ] || return 1
  { read -r compositorX; read -r compositorXAuthority; } <"$compositorHome/x-display"
  [ -n "$compositorX" ]
}

swaySocket() {
  local socket
  socket=$(find "$compositorHome/runtime" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)
  [ -n "$socket" ] || return 1
  compositorSocket=$socket
}

# KWin's packaged binary carries cap_sys_resource, which it cannot have without that privilege
# (in a chroot, say): a copy without it, which must keep the name kwin_wayland, runs anywhere.
# KWIN_WAYLAND_NO_PERMISSION_CHECKS lets the screenshots and key presses of a test through.
startKWin() {
  local layout=$1 active width=$screenWidth height=$screenHeight count=1
  if [ "${#compositorOutputs[@]}" -gt 0 ]; then
    count=${#compositorOutputs[@]}
    compositorScale=${compositorOutputs[0]#*@}
    IFS=x read -r width height <<<"${compositorOutputs[0]%@*}"
  fi
  active=$(activeLayout "$layout")
  mkdir "$compositorHome/bin"
  cp /usr/bin/kwin_wayland "$compositorHome/bin/kwin_wayland"
  # The layouts as Plasma's keyboard settings write them.
  printf '[Layout]\nLayoutList=%s\nUse=true\n' "$(layoutList "$layout")" \
    >"$compositorHome/config/kxkbrc"
  # Without a decoration plugin KWin asks Wayland clients to draw their own decorations
  # (xdg-decoration's client-side mode). Its own switch for that state, as the settings write
  # it, gives it with Breeze installed.
  local decorations="Plugin: org.kde.breeze"
  case "$compositorDecorations" in
    breeze) ;;
    none)
      printf '[org.kde.kdecoration2]\nNoPlugin=true\n' >"$compositorHome/config/kwinrc"
      decorations="Decorations are disabled"
      ;;
    *) echo "FAIL: no KWin decorations called \"$compositorDecorations\" (breeze, none)" >&2; exit 1 ;;
  esac
  # --width and --height are the output's size in points.
  env -i "${common[@]}" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    "$compositorHome/bin/kwin_wayland" --x11-display "$DISPLAY" --socket meteorkeys-kwin \
    --scale "$compositorScale" --output-count "$count" \
    --width "$(awk -v w="$width" -v s="$compositorScale" 'BEGIN { print int(w / s + 0.5) }')" \
    --height "$(awk -v h="$height" -v s="$compositorScale" 'BEGIN { print int(h / s + 0.5) }')" \
    --xwayland --no-lockscreen ${compositorInputMethod:+--inputmethod "$compositorInputMethod"} \
    "$(xDisplayNote)" >"$compositorHome/compositor.log" 2>&1 &
  compositorProcess=$!
  compositorSocket=$compositorHome/runtime/meteorkeys-kwin
  waitForCompositor "it made no Wayland socket within 60 s" 60 test -S "$compositorSocket"
  # KWin 6 starts Xwayland for the first X client, KWin 5 with itself: the program it starts
  # once it listens for X clients notes the display and its cookie.
  waitForCompositor "it started no program for X clients within 60 s" 60 xDisplayNoted
  # The layout switched as Plasma's keyboard indicator switches it.
  if [ "$active" != 0 ] && ! dbus-send --session --dest=org.kde.keyboard --type=method_call \
    --print-reply /Layouts org.kde.KeyboardLayouts.setLayout "uint32:$active" |
    grep -q 'boolean true'; then
    compositorFailed "it did not switch to layout $active of $(layoutList "$layout")"
  fi
  # KWin says which decorations it has in its support information.
  dbus-send --session --dest=org.kde.KWin --type=method_call --print-reply /KWin \
    org.kde.KWin.supportInformation >"$compositorHome/support-information" 2>&1 ||
    compositorFailed "it gave no support information: $(cat "$compositorHome/support-information")"
  grep -qF "$decorations" "$compositorHome/support-information" ||
    compositorFailed "it has not the decorations wanted (\"$decorations\"): $(grep -iE \
      'decoration|plugin' "$compositorHome/support-information" | head -n 5)"
}

# Nested where this mutter has the mode (43 to 48): its --headless, which 43 also has, grows
# by some 750 MB a second there. mutter 49 removed it; --headless with a virtual monitor remains.
mutterMode() {
  local help
  help=$(mutter --help 2>&1 || true)
  if grep -q -- '--nested' <<<"$help"; then
    echo nested
  elif grep -q -- '--virtual-monitor' <<<"$help"; then
    echo headless
  else
    echo "FAIL: this mutter has neither --nested nor --virtual-monitor: $(mutter --version 2>&1)" >&2
    return 1
  fi
}

# Nested, with a dummy monitor of the X screen's size. Its fractional scales need the
# experimental monitor framebuffers, which make the nested window the size of the output's
# points: at 1.25 or 1.5 its screenshots would be the output magnified, so it runs at 1 and 2.
# Headless, with a virtual monitor of that size at any scale it offers, its output is no X
# window: PipeWire and its session manager carry the screen cast, and mutter_remote.py takes the
# screenshots and presses the keys for the rest of the run.
mutterServices=()
startMutter() {
  local mode
  mode=$(mutterMode) || exit 1
  mkdir -p "$compositorHome/config/glib-2.0/settings"
  : >"$compositorHome/config/glib-2.0/settings/keyfile"
  local count=1 size="${screenWidth}x$screenHeight"
  if [ "${#compositorOutputs[@]}" -gt 0 ]; then
    count=${#compositorOutputs[@]}
    size=${compositorOutputs[0]%@*}
    compositorScale=${compositorOutputs[0]#*@}
  fi
  if [ "$mode" = nested ]; then
    env -i "${common[@]}" GSETTINGS_BACKEND=keyfile MUTTER_DEBUG_NUM_DUMMY_MONITORS="$count" \
      MUTTER_DEBUG_DUMMY_MODE_SPECS="$size" \
      MUTTER_DEBUG_DUMMY_MONITOR_SCALES="$compositorScale" \
      mutter --nested --wayland --wayland-display meteorkeys-mutter \
      >"$compositorHome/compositor.log" 2>&1 &
    compositorProcess=$!
  else
    local tool monitors=() i
    for tool in pipewire wireplumber python3; do
      command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is not installed (make test-packages installs it)" >&2; exit 1; }
    done
    env -i "${common[@]}" pipewire >"$compositorHome/pipewire.log" 2>&1 &
    mutterServices+=($!)
    env -i "${common[@]}" wireplumber >"$compositorHome/wireplumber.log" 2>&1 &
    mutterServices+=($!)
    # Each --virtual-monitor adds one: mutter names them Meta-0, Meta-1, ... and has them side by
    # side in that order.
    for ((i = 0; i < count; i++)); do
      monitors+=(--virtual-monitor "$size")
    done
    env -i "${common[@]}" GSETTINGS_BACKEND=keyfile mutter --headless --wayland \
      "${monitors[@]}" --wayland-display meteorkeys-mutter \
      >"$compositorHome/compositor.log" 2>&1 &
    compositorProcess=$!
  fi
  compositorSocket=$compositorHome/runtime/meteorkeys-mutter
  waitForCompositor "it made no Wayland socket within 60 s" 60 test -S "$compositorSocket"
  waitForCompositor "its Xwayland did not start within 60 s" 60 xwaylandOfChild
  [ "$mode" = headless ] || return 0

  mkfifo "$compositorHome/remote-requests"
  env -i "${common[@]}" python3 "$(dirname "${BASH_SOURCE[0]}")/mutter_remote.py" \
    "$compositorHome/remote-requests" "$compositorScale" "$compositorCastOutput" \
    >"$compositorHome/remote.log" 2>&1 &
  compositorRemote=$!
  # Read and written at once, the pipe never blocks its opener, nor loses a request of a
  # subshell's (one short line in one write).
  exec {remoteRequests}<>"$compositorHome/remote-requests"
  waitForCompositor "its screen cast did not start within 60 s" 60 remoteReady
  local width height
  read -r _ width height < <(grep '^ready ' "$compositorHome/remote.log")
  [ "${width}x$height" = "$size" ] ||
    compositorFailed "its screen cast is $width x $height, not the monitor's $size"

  # From here on, the screenshots and the keys of play_lib.sh and screen_lib.sh go through it.
  shoot() {
    local answer
    answer=$(remoteRequest shot "$scratch/$1.png")
    [ "${answer%% *}" = ok ] || { fail "the screenshot $1 could not be taken: $answer"; return 1; }
  }
  press() {
    remoteRequest key "$1" >/dev/null
  }
  movePointer() {
    local answer
    answer=$(remoteRequest pointer "$1" "$2")
    [ "$answer" = ok ] || { fail "the pointer could not be moved: $answer"; return 1; }
  }
}

remoteReady() {
  kill -0 "$compositorRemote" 2>/dev/null ||
    compositorFailed "its screen cast ended: $(tail -c 600 "$compositorHome/remote.log")"
  grep -qs '^ready ' "$compositorHome/remote.log"
}

# One request to mutter_remote.py, and its answer: through a pipe of the request's own, which
# the helper opens once it has answered.
remoteRequest() {
  local reply
  reply=$(mktemp -u "$compositorHome/reply.XXXXXX")
  mkfifo "$reply"
  printf '%s %s\n' "$reply" "$*" >&"$remoteRequests"
  timeout 60 cat "$reply" || echo "error: no answer within 60 s"
  rm -f "$reply"
}

# The display and the -auth file of the Xwayland that the desktop started as its child.
xwaylandOfChild() {
  local child argument previous=""
  for child in $(pgrep -P "$compositorProcess" -x Xwayland); do
    compositorX=""
    compositorXAuthority=""
    while IFS= read -r -d '' argument; do
      case "$argument" in
        :[0-9]*) compositorX=$argument ;;
      esac
      [ "$previous" = -auth ] && compositorXAuthority=$argument
      previous=$argument
    done <"/proc/$child/cmdline"
    [ -n "$compositorX" ] && return 0
  done
  return 1
}

stopCompositor() {
  local process
  endProcess "$compositorRemote"
  compositorRemote=""
  if [ -n "$remoteRequests" ]; then
    exec {remoteRequests}>&-
    remoteRequests=""
  fi
  endProcess "$compositorProcess"
  compositorProcess=""
  for process in "${mutterServices[@]}"; do
    endProcess "$process"
  done
  mutterServices=()
  stopSessionBus
  # Xwayland goes with its desktop; one that outlives it (wlroots starts it detached) is ended
  # by the process id its lock file had, and leaves its socket and lock behind only when killed.
  local pid=$compositorXwayland number=${compositorX#:}
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xwayland ]; then
    kill "$pid" 2>/dev/null || true
    waitForEnd "$pid" 30 || kill -9 "$pid" 2>/dev/null || true
    waitForEnd "$pid" 10 || true
  fi
  if [ -n "$pid" ] && [ "$(tr -dc '0-9' 2>/dev/null <"/tmp/.X$number-lock")" = "$pid" ]; then
    rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
  fi
  compositorXwayland=""
  compositorX=""
  if [ -n "$compositorHome" ]; then
    endLeftovers
    rm -rf "$compositorHome"
  fi
  compositorHome=""
}

# Every process the desktop started, by whatever route (a service its bus started, a program
# that left its parent), has the desktop's directory in its environment. Any still running a
# while after the desktop has ended is a fault of the run: it is named and ended. Another
# directory and name, $1 and $2, look for what another part of the session left.
endLeftovers() {
  local home=${1:-$compositorHome} name=${2:-$compositorName} deadline=$((SECONDS + 30)) left pid
  while :; do
    left=$(grep -lsF -- "$home" /proc/[0-9]*/environ 2>/dev/null |
      awk -F/ -v self=$$ '$3 != self { print $3 }' || true)
    [ -n "$left" ] || return 0
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.2
  done
  for pid in $left; do
    echo "FAIL: $name left a process behind: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
    kill -9 "$pid" 2>/dev/null || true
  done
  failures=$((failures + 1))
}

# A session bus of the test's own in DBUS_SESSION_BUS_ADDRESS: KWin and mutter need one, and the
# game, like any program in a session, talks to it. Without one, libdbus starts a bus for the X
# display as SDL connects, and that bus outlives the test. Its socket is in a directory of its
# own, which stopSessionBus removes: dbus-daemon leaves a socket it made behind when it is ended.
sessionBusDir=""
startSessionBus() {
  sessionBusDir=$(mktemp -d /tmp/meteorkeys-bus.XXXXXX)
  dbus-daemon --session --nofork --nopidfile --address="unix:dir=$sessionBusDir" \
    --print-address=1 >"$sessionBusDir/address" 2>"$sessionBusDir/log" &
  sessionBus=$!
  local deadline=$((SECONDS + 30))
  until [ -s "$sessionBusDir/address" ]; do
    if ! kill -0 "$sessionBus" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: the session bus did not start: $(cat "$sessionBusDir/log")" >&2
      exit 1
    fi
    sleep 0.1
  done
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$sessionBusDir/address")
}

stopSessionBus() {
  endProcess "$sessionBus"
  sessionBus=""
  [ -z "$sessionBusDir" ] || rm -rf "$sessionBusDir"
  sessionBusDir=""
}

# Ends child process $1 (if any) and waits for it: killed when it takes longer than 30 s.
endProcess() {
  [ -n "$1" ] || return 0
  if kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null || true
    waitForEnd "$1" 30 || kill -9 "$1" 2>/dev/null || true
  fi
  wait "$1" 2>/dev/null || true
}

# Waits up to $2 seconds for process $1, not necessarily a child, to end.
waitForEnd() {
  local deadline=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    # A child that has ended stays a zombie until it is waited for.
    [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" != Z ] || return 0
    sleep 0.1
  done
}

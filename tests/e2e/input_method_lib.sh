# The sourcing script sets the inputs below and reads the results.
# shellcheck shell=bash disable=SC2154,SC2034
# The input methods that players keep running, each from Debian's packages with the engine a
# player who writes Chinese or Japanese leaves active: IBus with its GTK candidate panel, and
# fcitx5 with its classic panel. Sourced, not run; it is not a test of its own.
#   ibus ENGINE    ibus-daemon with ENGINE (libpinyin, anthy, xkb:us::eng) as the global engine
#   fcitx5 ENGINE  fcitx5 with ENGINE (pinyin, keyboard-us) active in every input context
# Expects DISPLAY naming the X server and, from startInputMethod on, DBUS_SESSION_BUS_ADDRESS a
# session bus of the run's own (compositor_lib.sh's), which the input method takes as its
# session's; it uses compositor_lib.sh's endProcess and endLeftovers. Its
# configuration, data, caches and runtime files go into a directory of its own, which
# stopInputMethod removes with every process that has it in its environment.
#
# prepareInputMethod ibus|fcitx5 ENGINE
#   Makes the directory and the configuration, and fills `inputMethodEnvironment` (the
#   directories of the input method's session, for env) and `inputMethodCommand` (a script that
#   runs the input method in them, which a desktop may start itself: KWin's --inputmethod; for
#   IBus, its Wayland front end).
# startInputMethod
#   Starts the input method for the X server (fcitx5, the IBus daemon; with `imOnWayland`, only
#   the IBus daemon, the desktop starting the rest) and waits until ENGINE is active.
# inputMethodGameEnvironment
#   Adds to `gameEnvironment` what a session with that input method gives its programs, as
#   im-config sets it: XMODIFIERS, GTK_IM_MODULE, QT_IM_MODULE (and SDL_IM_MODULE for fcitx5),
#   and the session's home and configuration, where the IBus address lies.
# fcitxXimContexts PROGRAM
#   Prints the input contexts fcitx5 holds for PROGRAM through its XIM front end, one a line.
# stopInputMethod
#   Ends the input method and everything it started, and removes its files; a no-op when none.

inputMethodName=""
inputMethodEngine=""
inputMethodHome=""
inputMethodProcess=""
inputMethodCommand=""
inputMethodEnvironment=()
imOnWayland=""

inputMethodFailed() {
  echo "FAIL: $inputMethodName: $1: $(tail -c 800 "$inputMethodHome/input-method.log" 2>/dev/null)" >&2
  exit 1
}

prepareInputMethod() {
  inputMethodName=$1
  inputMethodEngine=$2
  local tool waitForDaemon=""
  for tool in dbus-send "${inputMethodName/ibus/ibus-daemon}"; do
    command -v "$tool" >/dev/null ||
      { echo "FAIL: $tool is not installed (make test-packages installs it)" >&2; exit 1; }
  done
  inputMethodHome=$(mktemp -d /tmp/meteorkeys-input-method.XXXXXX)
  chmod 755 "$inputMethodHome"
  mkdir -m 700 "$inputMethodHome/runtime"
  mkdir -p "$inputMethodHome/home" "$inputMethodHome/config" "$inputMethodHome/home/data" \
    "$inputMethodHome/home/cache"
  inputMethodEnvironment=(HOME="$inputMethodHome/home" XDG_CONFIG_HOME="$inputMethodHome/config"
    XDG_DATA_HOME="$inputMethodHome/home/data" XDG_CACHE_HOME="$inputMethodHome/home/cache"
    XDG_RUNTIME_DIR="$inputMethodHome/runtime" PATH="/usr/bin:/bin:/usr/sbin:/sbin" LANG=C.UTF-8
    NO_AT_BRIDGE=1 GSETTINGS_BACKEND=keyfile)
  # Settings (GSettings) in a key file of the session's own; anthy starts in hiragana, as a
  # player who types Japanese leaves it (its own default is Latin).
  mkdir -p "$inputMethodHome/config/glib-2.0/settings"
  printf '[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\n' \
    >"$inputMethodHome/config/glib-2.0/settings/keyfile"
  case "$inputMethodName" in
    ibus)
      # The daemon at an address of the run's own, its configuration in memory.
      inputMethodEnvironment+=(IBUS_ADDRESS="unix:path=$inputMethodHome/runtime/ibus")
      inputMethodCommand=/usr/libexec/ibus-wayland
      # Started by a desktop with itself, it waits for the daemon.
      waitForDaemon="deadline=\$((\$(date +%s) + 60)); until [ -S $inputMethodHome/runtime/ibus ] ||
  [ \$(date +%s) -ge \$deadline ]; do sleep 0.1; done"
      ;;
    fcitx5)
      # The engine in the group after the keyboard, and active in every input context from the
      # start, as a player who types Chinese leaves it.
      mkdir -p "$inputMethodHome/config/fcitx5"
      printf '[Behavior]\nActiveByDefault=True\nShareInputState=All\n' \
        >"$inputMethodHome/config/fcitx5/config"
      {
        printf '%s\n' '[Groups/0]' 'Name=Default' 'Default Layout=us' \
          "DefaultIM=$inputMethodEngine" '' '[Groups/0/Items/0]' 'Name=keyboard-us' 'Layout=' ''
        [ "$inputMethodEngine" = keyboard-us ] ||
          printf '%s\n' '[Groups/0/Items/1]' "Name=$inputMethodEngine" 'Layout=' ''
        printf '%s\n' '[GroupOrder]' '0=Default'
      } >"$inputMethodHome/config/fcitx5/profile"
      inputMethodCommand=$(command -v fcitx5)
      ;;
    *)
      echo "FAIL: no input method called \"$inputMethodName\" (ibus or fcitx5)" >&2
      exit 1
      ;;
  esac
  # A desktop starts the input method with its own environment, and what it passes for the
  # Wayland connection: the script only puts the session's directories over it.
  cat >"$inputMethodHome/run-input-method" <<SCRIPT
#!/bin/sh
$waitForDaemon
exec env $(printf '%q ' "${inputMethodEnvironment[@]}") $inputMethodCommand "\$@" >>$inputMethodHome/input-method.log 2>&1
SCRIPT
  chmod 755 "$inputMethodHome/run-input-method"
  inputMethodCommand=$inputMethodHome/run-input-method
}

startInputMethod() {
  : >>"$inputMethodHome/input-method.log"
  inputMethodEnvironment+=("DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" "DISPLAY=$DISPLAY"
    "XAUTHORITY=${XAUTHORITY:-}")
  # What the session bus starts for the input method (ibus-portal, which SDL asks first) finds
  # the session as a player's does. The bus names itself to what it starts.
  local pairs="" entry
  for entry in "${inputMethodEnvironment[@]}"; do
    if [ -z "${entry#*=}" ] || [ "${entry%%=*}" = DBUS_SESSION_BUS_ADDRESS ]; then
      continue
    fi
    pairs+=${pairs:+,}${entry%%=*},${entry#*=}
  done
  dbus-send --session --dest=org.freedesktop.DBus --type=method_call /org/freedesktop/DBus \
    org.freedesktop.DBus.UpdateActivationEnvironment "dict:string:string:$pairs" ||
    inputMethodFailed "the session bus did not take the input method's environment"
  case "$inputMethodName" in
    ibus)
      env -i "${inputMethodEnvironment[@]}" ibus-daemon --replace --verbose \
        --address="unix:path=$inputMethodHome/runtime/ibus" --config=/usr/libexec/ibus-memconf \
        --panel=/usr/libexec/ibus-ui-gtk3 --emoji-extension=disable \
        >>"$inputMethodHome/input-method.log" 2>&1 &
      inputMethodProcess=$!
      waitForInputMethod "the daemon did not answer within 60 s" ibusAnswers
      waitForInputMethod "the engine $inputMethodEngine did not become active within 60 s" \
        engineActive
      ;;
    fcitx5)
      if [ -n "$imOnWayland" ]; then
        waitForInputMethod "the desktop did not start it within 60 s" fcitxAnswers
      else
        "$inputMethodCommand" --replace &
        inputMethodProcess=$!
        waitForInputMethod "it did not answer on the session bus within 60 s" fcitxAnswers
      fi
      ;;
  esac
}

waitForInputMethod() {
  local what=$1 deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    if [ -n "$inputMethodProcess" ] && ! kill -0 "$inputMethodProcess" 2>/dev/null; then
      inputMethodFailed "it ended at start-up"
    fi
    [ "$SECONDS" -lt "$deadline" ] || inputMethodFailed "$what"
    sleep 0.2
  done
}

ibusAnswers() { env -i "${inputMethodEnvironment[@]}" ibus engine >/dev/null 2>&1; }
# The daemon knows its engines a while after it answers: the engine is asked for until it is on.
engineActive() {
  [ "$(env -i "${inputMethodEnvironment[@]}" ibus engine 2>/dev/null)" = "$inputMethodEngine" ] ||
    { env -i "${inputMethodEnvironment[@]}" ibus engine "$inputMethodEngine" >/dev/null 2>&1; false; }
}
# SDL asks for fcitx's input contexts once, as its video starts, under the portal's name, which
# fcitx5 takes a while after its controller answers: a game started before would have none.
fcitxAnswers() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.portal.Fcitx 2>/dev/null |
    grep -q 'boolean true'
}

# fcitx5 names a context's program by the _NET_WM_PID of its window.
fcitxXimContexts() {
  dbus-send --session --print-reply --dest=org.fcitx.Fcitx5 /controller \
    org.fcitx.Fcitx.Controller1.DebugInfo 2>/dev/null | grep "program:$1 frontend:xim " || true
}

inputMethodGameEnvironment() {
  local module=$inputMethodName
  [ "$module" != fcitx5 ] || module=fcitx
  gameEnvironment+=("HOME=$inputMethodHome/home" "XDG_CONFIG_HOME=$inputMethodHome/config"
    "XMODIFIERS=@im=$module" "GTK_IM_MODULE=$module" "QT_IM_MODULE=$module")
  [ "$module" != fcitx ] || gameEnvironment+=(SDL_IM_MODULE=fcitx)
}

stopInputMethod() {
  [ -n "$inputMethodHome" ] || return 0
  if [ "$inputMethodName" = ibus ] && [ -n "$inputMethodProcess" ]; then
    env -i "${inputMethodEnvironment[@]}" ibus exit >/dev/null 2>&1 || true
  fi
  endProcess "$inputMethodProcess"
  inputMethodProcess=""
  endLeftovers "$inputMethodHome" "$inputMethodName"
  rm -rf "$inputMethodHome"
  inputMethodHome=""
}

#!/usr/bin/env python3
"""Screenshots of a headless mutter's monitor and key presses into it, through mutter's own
D-Bus interfaces: org.gnome.Mutter.ScreenCast (the monitor's pixels over PipeWire) and
org.gnome.Mutter.RemoteDesktop (keys as a keyboard types them, to the focused window, and the
pointer).

mutter --headless has no window on any X server: this is how a remote desktop client sees and
drives it. The sessions last as long as this process's connection to the session bus, so it
stays up and takes requests, one a line, on the named pipe REQUESTS:

    REPLY shot FILE     the next frame, or the last one when none comes within two seconds, as
                        a PNG in FILE: "ok WIDTH HEIGHT"
    REPLY key NAME      NAME pressed and let go (a to z, Return, Escape, BackSpace, Up, Down)
    REPLY pointer X Y   the pointer moved to pixel X, Y of the monitor: mutter places a new
                        window on the monitor with the pointer

and writes its answer, one line, into the named pipe REPLY ("error: ..." when it failed).
Prints "ready WIDTH HEIGHT" once the first frame has come, and ends when mutter goes.

Every monitor is set to SCALE, side by side from left to right in the order mutter lists them
(that of its --virtual-monitor options); the pictures and the pointer are those of monitor
MONITOR in that order, from 1 (the first by default).

Usage: mutter_remote.py REQUESTS SCALE [MONITOR]
"""

import os
import struct
import sys
import threading
import zlib

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gio, GLib, Gst  # noqa: E402

KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B, "BackSpace": 0xFF08, "Up": 0xFF52,
           "Down": 0xFF54, "space": 0x20, "Shift_L": 0xFFE1}

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
loop = GLib.MainLoop()


def call(name, path, interface, method, arguments=None, reply=None):
    result = bus.call_sync(name, path, interface, method, arguments,
                           GLib.VariantType(reply) if reply else None,
                           Gio.DBusCallFlags.NONE, 30000, None)
    return result.unpack() if result is not None else None


def remote(path, method, arguments=None, reply=None):
    return call("org.gnome.Mutter.RemoteDesktop", path,
                "org.gnome.Mutter.RemoteDesktop.Session", method, arguments, reply)


def display_config(method, arguments=None, reply=None):
    return call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                "org.gnome.Mutter.DisplayConfig", method, arguments, reply)


def set_scale(wanted):
    """Every monitor at the supported scale nearest to `wanted`, side by side, as Settings sets
    them; their connectors, left to right."""
    serial, monitors, _, _ = display_config(
        "GetCurrentState", None, "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})")
    logical = []
    connectors = []
    x = 0
    for (connector, _, _, _), modes, _ in monitors:
        current = [mode for mode in modes if mode[6].get("is-current")][0]
        scale = min(current[5], key=lambda s: abs(s - wanted))
        if abs(scale - wanted) > 0.01:
            raise RuntimeError(f"mutter offers no scale {wanted} on {current[0]}: {current[5]}")
        # Positions are in points: each monitor starts where the one before it ends.
        logical.append((x, 0, scale, 0, not logical, [(connector, current[0], {})]))
        connectors.append(connector)
        x += round(current[1] / scale)
    # Method 2 is persistent: no confirmation to wait for in mutter without a shell.
    display_config("ApplyMonitorsConfig", GLib.Variant(
        "(uua(iiduba(ssa{sv}))a{sv})", (serial, 2, logical, {})))
    return connectors


class Frames:
    """The monitor's frames as they come, the last one kept."""

    def __init__(self, node):
        self.lock = threading.Condition()
        self.sample = None
        self.count = 0
        # A few frames a second are enough for screenshots, and spare mutter and the converter.
        self.pipeline = Gst.parse_launch(
            f"pipewiresrc path={node} always-copy=true ! video/x-raw,max-framerate=10/1 ! "
            "videoconvert ! video/x-raw,format=RGB ! "
            "appsink name=sink emit-signals=true max-buffers=1 drop=true sync=false")
        self.pipeline.get_by_name("sink").connect("new-sample", self.arrived)
        self.pipeline.get_bus().add_signal_watch()
        self.pipeline.get_bus().connect("message::error", self.failed)
        self.pipeline.set_state(Gst.State.PLAYING)

    def arrived(self, sink):
        sample = sink.emit("pull-sample")
        with self.lock:
            self.sample = sample
            self.count += 1
            self.lock.notify_all()
        return Gst.FlowReturn.OK

    def failed(self, _bus, message):
        error, debug = message.parse_error()
        print(f"error: the screen cast failed: {error.message} ({debug})", flush=True)
        loop.quit()

    def next(self, seconds):
        with self.lock:
            seen = self.count
            self.lock.wait_for(lambda: self.count > seen, timeout=seconds)
            return self.sample

    def write(self, path, seconds=2.0):
        sample = self.next(seconds)
        if sample is None:
            raise RuntimeError("no frame has come")
        structure = sample.get_caps().get_structure(0)
        width = structure.get_value("width")
        height = structure.get_value("height")
        buffer = sample.get_buffer()
        ok, mapped = buffer.map(Gst.MapFlags.READ)
        if not ok:
            raise RuntimeError("the frame could not be read")
        try:
            data = bytes(mapped.data)
        finally:
            buffer.unmap(mapped)
        stride = (width * 3 + 3) & ~3
        rows = b"".join(b"\0" + data[y * stride:y * stride + width * 3] for y in range(height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body)))

        png = (b"\x89PNG\r\n\x1a\n" +
               chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))
        with open(path + ".new", "wb") as out:
            out.write(png)
        os.rename(path + ".new", path)
        return width, height


def main():
    Gst.init(None)
    requests = os.open(sys.argv[1], os.O_RDWR | os.O_NONBLOCK)

    connectors = set_scale(float(sys.argv[2]))
    shown = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    if not 1 <= shown <= len(connectors):
        raise SystemExit(f"error: no monitor {shown} of {len(connectors)}: {connectors}")
    connector = connectors[shown - 1]
    desktop = call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                   "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, "(o)")[0]
    session_id = call("org.gnome.Mutter.RemoteDesktop", desktop, "org.freedesktop.DBus.Properties",
                      "Get", GLib.Variant("(ss)", ("org.gnome.Mutter.RemoteDesktop.Session",
                                                   "SessionId")), "(v)")[0]
    cast = call("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                "org.gnome.Mutter.ScreenCast", "CreateSession",
                GLib.Variant("(a{sv})", ({"remote-desktop-session-id":
                                          GLib.Variant("s", session_id)},)), "(o)")[0]
    stream = call("org.gnome.Mutter.ScreenCast", cast, "org.gnome.Mutter.ScreenCast.Session",
                  "RecordMonitor", GLib.Variant("(sa{sv})", (connector, {
                      "cursor-mode": GLib.Variant("u", 0)})), "(o)")[0]
    node = []
    bus.signal_subscribe("org.gnome.Mutter.ScreenCast", "org.gnome.Mutter.ScreenCast.Stream",
                         "PipeWireStreamAdded", stream, None, Gio.DBusSignalFlags.NONE,
                         lambda *args: node.append(args[5].unpack()[0]))
    bus.signal_subscribe("org.gnome.Mutter.RemoteDesktop",
                         "org.gnome.Mutter.RemoteDesktop.Session", "Closed", desktop, None,
                         Gio.DBusSignalFlags.NONE, lambda *args: loop.quit())
    remote(desktop, "Start")
    # mutter (40.1 and later, merge request 1800) makes a remote desktop's keyboard at its first
    # key: until then the seat has none, unlike a player's, and the game, which asks for an X11
    # window where the seat has no keyboard, would take X11. Shift alone types nothing.
    for pressed in (True, False):
        remote(desktop, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (KEYSYMS["Shift_L"], pressed)))
    context = loop.get_context()
    while not node:
        context.iteration(True)
    frames = Frames(node[0])
    sample = frames.next(30)
    if sample is None:
        print("error: no frame came within 30 s", flush=True)
        sys.exit(1)
    structure = sample.get_caps().get_structure(0)
    print(f"ready {structure.get_value('width')} {structure.get_value('height')}", flush=True)

    pending = b""

    def answer(reply, text):
        try:
            with open(reply, "w") as out:
                out.write(text + "\n")
        except OSError:
            pass

    def handle(line):
        reply, _, request = line.partition(" ")
        command, _, argument = request.partition(" ")
        try:
            if command == "shot":
                width, height = frames.write(argument)
                answer(reply, f"ok {width} {height}")
            elif command == "key":
                keysym = KEYSYMS.get(argument, ord(argument[0]) if len(argument) == 1 else None)
                if keysym is None:
                    raise RuntimeError(f"no key called {argument}")
                remote(desktop, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, True)))
                remote(desktop, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, False)))
                answer(reply, "ok")
            elif command == "pointer":
                x, y = (float(value) for value in argument.split())
                remote(desktop, "NotifyPointerMotionAbsolute",
                       GLib.Variant("(sdd)", (stream, x, y)))
                answer(reply, "ok")
            else:
                raise RuntimeError(f"no request called {command}")
        except (GLib.Error, RuntimeError, OSError, ValueError) as error:
            answer(reply, f"error: {error}")

    def readable(fd, _condition):
        nonlocal pending
        try:
            pending += os.read(fd, 65536)
        except BlockingIOError:
            return True
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            handle(line.decode())
        return True

    GLib.io_add_watch(requests, GLib.IO_IN, readable)
    loop.run()


if __name__ == "__main__":
    main()

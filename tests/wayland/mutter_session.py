#!/usr/bin/python3
"""Eyes and hands on a headless mutter, as GNOME's own remote desktop has them: one remote
desktop session with a screen cast of the monitor (through mutter's D-Bus interfaces and
PipeWire). Commands on stdin, each answered with "ok" (or "error: ...") on stdout:
  shot FILE     the monitor as it is now, as PNG, without the pointer
  move X Y      the pointer to X, Y of the monitor
  click X Y     move, then the left button pressed and released
"""
import sys

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gio, GLib, Gst  # noqa: E402

BTN_LEFT = 0x110
RD, SC = "org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast"


def call(bus, name, path, interface, method, args=None):
    return bus.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 10000,
                         None).unpack()


def main():
    Gst.init(None)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    remote = call(bus, RD, "/org/gnome/Mutter/RemoteDesktop", RD, "CreateSession")[0]
    session_id = call(bus, RD, remote, "org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", (RD + ".Session", "SessionId")))[0]
    cast = call(bus, SC, "/org/gnome/Mutter/ScreenCast", SC, "CreateSession",
                GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)))[0]
    # The pointer is not drawn into the frames: what is compared is the windows' own pixels.
    stream = call(bus, SC, cast, SC + ".Session", "RecordMonitor",
                  GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)})))[0]
    loop = GLib.MainLoop()
    node = []

    def added(_conn, _sender, _path, _iface, _signal, params, *_):
        node.append(params.unpack()[0])
        loop.quit()

    bus.signal_subscribe(SC, SC + ".Stream", "PipeWireStreamAdded", stream, None,
                         Gio.DBusSignalFlags.NONE, added)
    call(bus, RD, remote, RD + ".Session", "Start")
    GLib.timeout_add_seconds(10, loop.quit)
    loop.run()
    if not node:
        print("error: no PipeWire stream came", flush=True)
        return 1
    # Frames kept as they come; a shot takes the newest one that came after it was asked for.
    sink = Gst.parse_launch(
        f"pipewiresrc path={node[0]} always-copy=true ! video/x-raw,format=BGRx ! videoconvert ! "
        "video/x-raw,format=RGB ! appsink name=sink max-buffers=1 drop=true sync=false")
    appsink = sink.get_by_name("sink")
    sink.set_state(Gst.State.PLAYING)

    newest = [None]

    def shot(path):
        # A frame that began after the ask: what is queued is older and goes; mutter sends a frame
        # when the screen changes, so a still screen may send none, and the newest one stands.
        while (queued := appsink.emit("try-pull-sample", 0)) is not None:
            newest[0] = queued
        wait = 300 if newest[0] else 5000  # the stream's first frame may take a while
        sample = appsink.emit("try-pull-sample", wait * Gst.MSECOND) or newest[0]
        if sample is None:
            raise RuntimeError("no frame came")
        newest[0] = sample
        caps = sample.get_caps().get_structure(0)
        width, height = caps.get_value("width"), caps.get_value("height")
        data = sample.get_buffer().extract_dup(0, sample.get_buffer().get_size())
        stride = len(data) // height
        with open(path, "wb") as out:  # a PPM, which ImageMagick reads as well as PNG
            out.write(b"P6\n%d %d\n255\n" % (width, height))
            for row in range(height):
                out.write(data[row * stride:row * stride + width * 3])

    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "shot":
                shot(words[1])
            elif words[0] in ("move", "click"):
                x, y = float(words[1]), float(words[2])
                call(bus, RD, remote, RD + ".Session", "NotifyPointerMotionAbsolute",
                     GLib.Variant("(sdd)", (stream, x, y)))
                if words[0] == "click":
                    for pressed in (True, False):
                        call(bus, RD, remote, RD + ".Session", "NotifyPointerButton",
                             GLib.Variant("(ib)", (BTN_LEFT, pressed)))
            print("ok", flush=True)
        except Exception as error:  # noqa: BLE001 - said to the script, which fails on it
            print(f"error: {error}", flush=True)
    call(bus, RD, remote, RD + ".Session", "Stop")
    return 0


sys.exit(main())

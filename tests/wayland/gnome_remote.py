"""Eyes and hands on a headless mutter, as GNOME's own remote desktop has them: one remote desktop
session with a screen cast of the monitor, through mutter's D-Bus interfaces and PipeWire. The
pointer is not drawn into the frames: what is looked at is the windows' own pixels."""
import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gio, GLib, Gst  # noqa: E402

BTN_LEFT = 0x110
RD, SC = "org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast"


class RemoteDesktop:
    """start(on_frame) begins the cast; on_frame(sample) is called on GStreamer's thread for every
    frame mutter sends (BGRx), as it comes. mutter sends a frame when the screen changes."""

    def __init__(self):
        Gst.init(None)
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self.remote = self._call(RD, "/org/gnome/Mutter/RemoteDesktop", RD, "CreateSession")[0]
        session_id = self._call(RD, self.remote, "org.freedesktop.DBus.Properties", "Get",
                                GLib.Variant("(ss)", (RD + ".Session", "SessionId")))[0]
        options = {"remote-desktop-session-id": GLib.Variant("s", session_id)}
        cast = self._call(SC, "/org/gnome/Mutter/ScreenCast", SC, "CreateSession",
                          GLib.Variant("(a{sv})", (options,)))[0]
        self.stream = self._call(SC, cast, SC + ".Session", "RecordMonitor",
                                 GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)})))[0]
        self.pipeline = None

    def _call(self, name, path, interface, method, args=None):
        return self.bus.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE,
                                  10000, None).unpack()

    def start(self, on_frame):
        loop = GLib.MainLoop()
        node = []

        def added(_conn, _sender, _path, _iface, _signal, params, *_):
            node.append(params.unpack()[0])
            loop.quit()

        self.bus.signal_subscribe(SC, SC + ".Stream", "PipeWireStreamAdded", self.stream, None,
                                  Gio.DBusSignalFlags.NONE, added)
        self._call(RD, self.remote, RD + ".Session", "Start")
        GLib.timeout_add_seconds(10, loop.quit)
        loop.run()
        if not node:
            raise RuntimeError("no PipeWire stream came")
        # The caps filter is needed: without it the stream offers formats appsink cannot take.
        self.pipeline = Gst.parse_launch(
            f"pipewiresrc path={node[0]} always-copy=true ! video/x-raw,format=BGRx ! "
            "appsink name=sink emit-signals=true max-buffers=4 drop=false sync=false")
        sink = self.pipeline.get_by_name("sink")

        def new_sample(appsink):
            on_frame(appsink.emit("pull-sample"))
            return Gst.FlowReturn.OK

        sink.connect("new-sample", new_sample)
        self.pipeline.set_state(Gst.State.PLAYING)

    def move(self, x, y):
        self._call(RD, self.remote, RD + ".Session", "NotifyPointerMotionAbsolute",
                   GLib.Variant("(sdd)", (self.stream, float(x), float(y))))

    def button(self, pressed):
        self._call(RD, self.remote, RD + ".Session", "NotifyPointerButton",
                   GLib.Variant("(ib)", (BTN_LEFT, pressed)))

    def click(self, x, y):
        self.move(x, y)
        self.button(True)
        self.button(False)

    def stop(self):
        if self.pipeline:
            self.pipeline.set_state(Gst.State.NULL)
        self._call(RD, self.remote, RD + ".Session", "Stop")


def frame_bytes(sample):
    """A sample's pixels as (bytes, width, height, stride)."""
    caps = sample.get_caps().get_structure(0)
    width, height = caps.get_value("width"), caps.get_value("height")
    buffer = sample.get_buffer()
    data = buffer.extract_dup(0, buffer.get_size())
    return data, width, height, len(data) // height

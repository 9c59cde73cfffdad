#!/usr/bin/python3
"""A headless mutter driven as GNOME's remote desktop drives it (gnome_remote.py). Commands on
stdin, each answered with "ok" (or "error: ...") on stdout:
  shot FILE     the monitor as it is now, as a PPM file, without the pointer
  move X Y      the pointer to X, Y of the monitor
  click X Y     move, then the left button pressed and released
"""
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gnome_remote import RemoteDesktop, frame_bytes  # noqa: E402


def main():
    remote = RemoteDesktop()
    newest = [None, 0]  # the newest frame and how many have come
    came = threading.Condition()

    def on_frame(sample):
        with came:
            newest[0] = sample
            newest[1] += 1
            came.notify_all()

    try:
        remote.start(on_frame)
    except RuntimeError as error:
        print(f"error: {error}", flush=True)
        return 1

    def shot(path):
        # A frame that began after the ask if one comes soon; mutter sends a frame when the
        # screen changes, so a still screen may send none, and the newest one stands.
        with came:
            seen = newest[1]
            came.wait_for(lambda: newest[1] > seen, 0.3 if newest[0] else 5)
            sample = newest[0]
        if sample is None:
            raise RuntimeError("no frame came")
        data, width, height, stride = frame_bytes(sample)
        with open(path, "wb") as out:  # BGRx to RGB rows, which ImageMagick reads
            out.write(b"P6\n%d %d\n255\n" % (width, height))
            for row in range(height):
                line = data[row * stride:row * stride + width * 4]
                rgb = bytearray(width * 3)
                rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
                out.write(rgb)

    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "shot":
                shot(words[1])
            elif words[0] == "move":
                remote.move(words[1], words[2])
            elif words[0] == "click":
                remote.click(words[1], words[2])
            print("ok", flush=True)
        except Exception as error:  # noqa: BLE001 - said to the script, which fails on it
            print(f"error: {error}", flush=True)
    remote.stop()
    return 0


sys.exit(main())

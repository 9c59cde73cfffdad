#!/usr/bin/python3
"""The handover from the launcher to the installer as a GNOME session shows it, frame by frame.
Run inside a headless mutter with XWayland (gnome_session.sh) by bench/gnome_handover.sh and by
the test gnome_handover.sh. Every frame mutter sends through its screen cast is kept, and looked
at once the click is over; clicks come through mutter's remote desktop, as a user's would.

gnome_handover.py OUT CLICKS READY.ppm PENDING.ppm CASE...
  CASE  NAME:AUTORUN:SYSTEM:INSTALLER — SYSTEM x11 or wayland (AUTORUN_WINDOW_SYSTEM); INSTALLER
        an executable started as system/setup.exe (it adds its process id to the file
        $HANDOVER_PID, to be ended after the click)
Writes OUT/NAME-N.log (one line per frame: ms since the click, class, cues) and prints one CSV
line per click on stdout.

Classes: ready, pending (the launcher whole, nothing else), both (the launcher whole and the
installer), fading (the launcher neither whole nor gone, no installer), fading+installer,
installer (the launcher gone), empty (the launcher gone, nothing else: the bare desktop).
The cues are described in bench/README.md ("The handover in a GNOME session").
"""
import os
import subprocess
import sys
import threading
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gnome_remote import RemoteDesktop, frame_bytes  # noqa: E402

INSTALLER_PIXELS = 2000  # fewer is a stray match, not a window
BESIDE_PIXELS = 300  # changed pixels that make a window, in any form (opening, fading)
SHADOW = 48  # around the launcher: the shadow mutter gives its window
MARGIN = 32  # around the installer's window: the faint end of its shadow, darker over a picture
WHOLE = 0.95  # a look matched in this share of the pixels that tell (a fade changes them all)
GONE = 0.995  # the desktop matched in this share of them
DESKTOP_LEVELS = 8
WATCH_S = 10  # the launcher ends by then, or the watch does
AFTER_END_S = 0.6  # frames kept after the launcher's end: its window's last ones
WATCH_MIN_S = 4.0  # and at least this long after the click: the installer comes in 2 to 3 s


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, maximum, each after white space
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    width, height = int(fields[1]), int(fields[2])
    rgb = np.frombuffer(data[at + 1:at + 1 + width * height * 3], np.uint8).reshape(height, width, 3)
    return np.ascontiguousarray(rgb[:, :, ::-1])  # BGR, as the frames come


def as_bgr(sample):
    data, width, height, stride = frame_bytes(sample)
    return np.frombuffer(data, np.uint8).reshape(height, stride // 4, 4)[:, :width, :3]


class Screen:
    """The newest frame, and every frame while a click is watched."""

    def __init__(self, ready, pending):
        self.ready, self.pending = ready, pending
        self.lock = threading.Condition()
        self.frame, self.count = None, 0
        self.desktop = None
        self.log = None  # (time, frame) of every frame, while a click is watched

    def on_frame(self, sample):
        now = time.monotonic()
        frame = as_bgr(sample)
        with self.lock:
            self.frame, self.count = frame, self.count + 1
            if self.log is not None:
                self.log.append((now, frame))
            self.lock.notify_all()

    def newest(self, after=0, wait=5.0):
        with self.lock:
            self.lock.wait_for(lambda: self.count > after, wait)
            return self.frame, self.count

    def find(self, look, wait=10.0):
        """Where look is on the screen, whole; None if it does not come."""
        h, w, _ = look.shape
        row = h // 2
        probe = look[row, : min(w, 64)].tobytes()
        deadline, seen = time.monotonic() + wait, 0
        while time.monotonic() < deadline:
            frame, seen = self.newest(seen, 0.5)
            if frame is None:
                continue
            for y in range(row, frame.shape[0] - (h - row) + 1):
                line = frame[y].tobytes()
                x = line.find(probe)
                while x >= 0:
                    if x % 3 == 0:
                        px, py = x // 3, y - row
                        if px + w <= frame.shape[1] and np.array_equal(frame[py:py + h, px:px + w], look):
                            return px, py
                    x = line.find(probe, x + 1)
        return None

    def judge(self, at, region, colour):
        """What the frames of one click show (classify), the launcher at at and the installer's
        window (with its shadow) ending up in region (x0, y0, x1, y1) of the screen, or None."""
        return Judge(self.ready, self.pending, self.desktop, at, region, colour)


class Judge:
    """The cues of one click, made once; classify(frame) says what a frame of it shows."""

    def __init__(self, ready, pending, desktop, at, region, colour):
        x, y = at
        h, w, _ = ready.shape
        self.rect = (slice(y, y + h), slice(x, x + w))
        self.ready, self.pending = ready, pending
        self.colour = colour  # the installer's own, BGR
        self.desktop = desktop
        self.desktop_rect = np.ascontiguousarray(desktop[self.rect])
        self.grid = np.ascontiguousarray(desktop[::2, ::2])  # every second pixel each way
        telling = np.ones((h, w), bool)
        self.beside = None  # where the installer shows beside the launcher, on the grid
        if region:
            x0, y0, x1, y1 = region
            telling[max(y0 - y, 0):max(y1 - y, 0), max(x0 - x, 0):max(x1 - x, 0)] = False
            beside = np.zeros(self.grid.shape[:2], bool)
            beside[y0 // 2:(y1 + 1) // 2, x0 // 2:(x1 + 1) // 2] = True
            # The launcher's rectangle and the shadow mutter draws around it are not the installer.
            s = SHADOW
            beside[max(y - s, 0) // 2:(y + h + s) // 2 + 1, max(x - s, 0) // 2:(x + w + s) // 2 + 1] = False
            self.beside = beside
        # The pixels that tell: where a look differs from the desktop, out of the installer's box.
        differs = [(look != self.desktop_rect).any(axis=2) & telling for look in (ready, pending)]
        self.cues = differs + [differs[0] | differs[1]]
        self.counts = [int(c.sum()) for c in self.cues]

    def classify(self, frame):
        grid = np.ascontiguousarray(frame[::2, ::2])
        other = distance(grid, self.grid) > DESKTOP_LEVELS
        changed = int(other.sum()) * 4
        full = int((distance(grid, self.colour) <= 1).sum()) * 4 if self.colour is not None else 0
        beside = int((other & self.beside).sum()) * 4 if self.beside is not None else 0
        rect = np.ascontiguousarray(frame[self.rect])
        matches = [same(rect, self.ready), same(rect, self.pending),
                   distance(rect, self.desktop_rect) <= DESKTOP_LEVELS]
        ready, pending, gone = (int((m & c).sum()) / n if n else 1.0
                                for m, c, n in zip(matches, self.cues, self.counts))
        shown = full >= INSTALLER_PIXELS or beside >= BESIDE_PIXELS
        if ready >= WHOLE or pending >= WHOLE:
            kind = "both" if shown else ("pending" if pending >= WHOLE else "ready")
        elif gone < GONE:
            kind = "fading+installer" if shown else "fading"
        else:
            # Nothing of the launcher: the installer in any form, or nothing but the desktop.
            kind = "installer" if shown or changed >= BESIDE_PIXELS else "empty"
        cues = (f"ready={ready:.3f} pending={pending:.3f} desktop={gone:.3f} installer={full} "
                f"beside={beside} changed={changed}")
        return kind, full >= INSTALLER_PIXELS, cues


def same(a, b):
    """Where two pictures have the same pixel."""
    return (a[:, :, 0] == b[:, :, 0]) & (a[:, :, 1] == b[:, :, 1]) & (a[:, :, 2] == b[:, :, 2])


def distance(a, b):
    """The largest difference of a channel, per pixel (in bytes: no wider copy of a frame)."""
    d = np.maximum(a, b) - np.minimum(a, b)
    return np.maximum(np.maximum(d[:, :, 0], d[:, :, 1]), d[:, :, 2])


def installer_window(frame, desktop):
    """Where the screen differs from the desktop once the launcher has gone: the installer's
    window and shadow, with a margin, and the colour most of it has (the window's background, as
    its toolkit and theme paint it: a GTK 3 window's #F6F5F4, a GTK 4 one's #FAFAFA, ...);
    None, None for a bare desktop."""
    other = distance(frame, desktop) > DESKTOP_LEVELS
    if other.sum() < BESIDE_PIXELS:
        return None, None
    ys, xs = np.nonzero(other)
    pixels = np.ascontiguousarray(frame[ys, xs])
    packed = pixels[:, 0].astype(np.uint32) << 16 | pixels[:, 1].astype(np.uint32) << 8 | pixels[:, 2]
    values, counts = np.unique(packed, return_counts=True)
    top = int(values[counts.argmax()])
    colour = np.array([top >> 16, (top >> 8) & 255, top & 255], dtype=np.uint8)
    return (max(int(xs.min()) - MARGIN, 0), max(int(ys.min()) - MARGIN, 0),
            int(xs.max()) + 1 + MARGIN, int(ys.max()) + 1 + MARGIN), colour


def one_click(remote, screen, case, medium, out_log, env):
    """One start, Install clicked, the handover watched; its figures as a dict."""
    name, autorun, system, installer = case
    pid_file = os.path.join(medium, "installer.pid")
    if os.path.exists(pid_file):
        os.remove(pid_file)
    # The desktop as it is now, with no window on it: the cue for the launcher gone.
    screen.desktop = screen.newest(0, 5)[0].copy()
    app = subprocess.Popen([autorun], cwd=medium, env={**env, "AUTORUN_WINDOW_SYSTEM": system,
                                                       "HANDOVER_PID": pid_file},
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    at = screen.find(screen.ready)
    if at is None:
        app.kill()
        raise RuntimeError(f"{name}: the ready look never came: {app.stderr.read().decode()}")
    time.sleep(0.2)
    log = []
    with screen.lock:
        screen.log = log
    clicked = time.monotonic()
    remote.click(at[0] + 190, at[1] + 370)
    # Every frame kept until a while after the launcher has ended (it is looked at afterwards, so
    # that looking costs the screen nothing meanwhile), or the watch's limit.
    try:
        code = app.wait(WATCH_S)
        time.sleep(max(AFTER_END_S, clicked + WATCH_MIN_S - time.monotonic()))
    except subprocess.TimeoutExpired:
        app.kill()
        code = app.wait()
    with screen.lock:
        screen.log = None
    region, colour = installer_window(log[-1][1], screen.desktop) if log else (None, None)
    judge = screen.judge(at, region, colour)
    frames = [(t, *judge.classify(frame)) for t, frame in log]
    if os.environ.get("HANDOVER_KEEP"):
        np.save(f"{out_log}-desktop.npy", screen.desktop)
        for t, frame in log:
            np.save(f"{out_log}-{(t - clicked) * 1000:.0f}.npy", frame)
    del log
    starts = 0
    try:
        with open(pid_file) as f:
            for line in f:
                starts += 1
                try:
                    os.kill(int(line), 15)
                except (OSError, ValueError):
                    pass
    except OSError:
        pass
    with open(out_log, "w") as f:
        f.write(f"# clicked at {clicked * 1000:.1f} ms of CLOCK_MONOTONIC\n")
        for t, kind, full, cues in frames:
            f.write(f"{(t - clicked) * 1000:.1f} {kind} full={int(full)} {cues}\n")
        f.write(f"exit {code}\n")
    return {**summary(frames, clicked, code), "starts": starts}


def summary(frames, clicked, code):
    def span(kind, until):  # each frame lasts until the next one
        total, count = 0.0, 0
        for i, (t, k, _, _) in enumerate(frames):
            if k == kind and t < until:
                count += 1
                total += (frames[i + 1][0] if i + 1 < len(frames) else t) - t
        return count, total * 1000

    seen = next((i for i, (_, k, _, _) in enumerate(frames)
                 if k in ("both", "fading+installer", "installer")), None)
    full = next((t for t, _, f, _ in frames if f), None)
    gone = None
    for t, k, _, _ in frames:  # the launcher gone for good
        gone = (gone if gone is not None else t) if k in ("installer", "empty") else None
    shown = frames[seen][0] if seen is not None else None
    until = full if full is not None else float("inf")
    empty, empty_ms = span("empty", until)
    fading, fading_ms = span("fading", until)
    ms = lambda t: round((t - clicked) * 1000, 1) if t is not None else ""  # noqa: E731
    return {
        "empty_frames": empty, "empty_ms": round(empty_ms, 1),
        "fading_alone_frames": fading, "fading_alone_ms": round(fading_ms, 1),
        "pending_seen": any(k == "pending" for _, k, _, _ in frames),
        "whole_at_installer": seen is not None and frames[seen][1] == "both",
        "installer_ms": ms(shown), "installer_full_ms": ms(full), "launcher_gone_ms": ms(gone),
        "gone_after_installer_ms": round((gone - shown) * 1000, 1) if gone and shown else "",
        "gone_after_drawn_ms": round((gone - full) * 1000, 1) if gone and full else "",
        "exit": code,
    }


def main():
    out, clicks, ready, pending = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    cases = [tuple(c.split(":", 3)) for c in sys.argv[5:]]
    screen = Screen(read_ppm(ready), read_ppm(pending))
    remote = RemoteDesktop()
    remote.start(screen.on_frame)
    # mutter makes the remote pointer at its first move; a press sent with that move would reach
    # the window before its client has a pointer to hear it.
    remote.move(1279, 1023)
    time.sleep(0.5)
    if screen.newest(0, 10)[0] is None:
        sys.exit("no frame came from the screen cast")
    env = dict(os.environ)
    fields = None
    for n in range(1, clicks + 1):
        # Every second round the other way round, so no case always follows the same one.
        for case in (cases if n % 2 else cases[::-1]):
            medium = os.path.join(out, "media", case[0])
            os.makedirs(os.path.join(medium, "system"), exist_ok=True)
            setup = os.path.join(medium, "system", "setup.exe")
            if not os.path.exists(setup):
                os.symlink(os.path.abspath(case[3]), setup)
            row = one_click(remote, screen, case, medium, os.path.join(out, f"{case[0]}-{n}.log"), env)
            row = {"case": case[0], "click": n, **row}
            if fields is None:
                fields = list(row)
                print(",".join(fields), flush=True)
            print(",".join(str(row[f]) for f in fields), flush=True)
            remote.move(1279, 1023)
            time.sleep(0.5)  # the installer's window gone from the screen
    remote.stop()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Reads a launcher's WAYLAND_DEBUG log (its stderr; objects named interface@id, or interface#id
as libwayland 1.22 and later name them) and checks two rules of its painting:
  - the window's pending look goes to the compositor in one commit: between the click's release
    and the installer's start (the activation token asked for), exactly one buffer is attached
    to the window's surface;
  - a buffer the compositor holds is never handed to it again: every attach of a buffer after
    its first comes after the compositor released it.
Prints what it found; exits 1 when a rule is broken.
usage: protocol_check.py LOG"""
import re
import sys

CREATE_SURFACE = re.compile(r"wl_compositor[@#]\d+\.create_surface\(new id (wl_surface[@#]\d+)\)")
ATTACH = re.compile(r"-> (wl_surface[@#]\d+)\.attach\((wl_buffer[@#]\d+)")
RELEASE = re.compile(r"(wl_buffer[@#]\d+)\.release\(\)")
BUTTON_UP = re.compile(r"wl_pointer[@#]\d+\.button\(\d+, \d+, 272, 0\)")
TOKEN = re.compile(r"-> xdg_activation_v1[@#]\d+\.get_activation_token")
DESTROYED = re.compile(r"-> (wl_buffer[@#]\d+)\.destroy\(\)")


def main():
    window = None
    held = set()  # buffers attached and not released since
    attaches_since_click = None
    pending_commits = None
    broken = []
    for number, line in enumerate(open(sys.argv[1], errors="replace"), 1):
        if window is None and (m := CREATE_SURFACE.search(line)):
            window = m.group(1)
        elif (m := ATTACH.search(line)) and m.group(1) == window:
            buffer = m.group(2)
            if buffer in held:
                broken.append(f"line {number}: {buffer} attached again while the compositor holds it")
            held.add(buffer)
            if attaches_since_click is not None:
                attaches_since_click += 1
        elif m := RELEASE.search(line):
            held.discard(m.group(1))
        elif m := DESTROYED.search(line):
            held.discard(m.group(1))  # its id may come back for a new buffer
        elif BUTTON_UP.search(line) and pending_commits is None:
            attaches_since_click = 0
        elif TOKEN.search(line) and attaches_since_click is not None and pending_commits is None:
            pending_commits = attaches_since_click
    if pending_commits is None:
        broken.append("no click followed by a start was found in the log")
    elif pending_commits != 1:
        broken.append(f"the pending look went in {pending_commits} commits, not 1")
    else:
        print("ok: the pending look went to the compositor in one commit")
    if not any(b.startswith("line") for b in broken):
        print("ok: no buffer was attached while the compositor held it")
    for problem in broken:
        print(f"FAIL: {problem}")
    return 1 if broken else 0


sys.exit(main())

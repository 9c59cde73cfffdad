#!/usr/bin/python3
"""Figures of one start that do not depend on the machine or its load.

usage: counts.py instructions CALLGRIND_OUT   prints "whole,to_first_image": the instructions of
                                              the whole run, and of the part before the first
                                              image put (callgrind --dump-before=XPutImage
                                              --dump-before=xcb_put_image writes that part to
                                              CALLGRIND_OUT.1)
       counts.py waits STRACE_LOG             prints how often the program waited for its X server
                                              before its first image: each poll that blocked
                                              and ended with data to read on the connection (a
                                              reply, or the window's first exposure)

The strace log needs connect, poll/ppoll and the writes (writev, sendmsg, write) on the
connection. The first image is the first write of 64 KB or more: the picture, where every
request before it is a few hundred bytes."""
import glob
import re
import sys

FIRST_IMAGE_BYTES = 64 * 1024


def summary(path):
    with open(path) as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    raise SystemExit(f"counts.py: no summary in {path}")


def instructions(out):
    parts = [out] + glob.glob(out + ".[0-9]*")
    whole = sum(summary(p) for p in parts)
    first = out + ".1"
    to_image = summary(first) if first in parts else ""
    return f"{whole},{to_image}"


# strace pads the " = " before a result with spaces to line results up.
WRITE = re.compile(r"^(?:writev|sendmsg|write)\((\d+),.*\)\s+=\s+(\d+)$")
POLL = re.compile(r"^p?poll\(\[.*\], \d+, (\S+?)(?:, .*)?\)\s+=\s+\d+ \(\[(.*)\]")


def waits(log):
    fd, count = None, 0
    with open(log) as f:
        for line in f:
            line = line.rstrip()
            if line.startswith("connect(") and "X11-unix" in line and line.endswith("= 0"):
                fd, count = line[len("connect("):].split(",")[0], 0
                continue
            if fd is None:
                continue
            write = WRITE.match(line)
            if write and write.group(1) == fd and int(write.group(2)) >= FIRST_IMAGE_BYTES:
                return str(count)
            poll = POLL.match(line)
            # A poll with no time to wait only looks; one that waited and woke for the server's
            # data on the connection is a wait for the server.
            if poll and poll.group(1) not in ("0", "{tv_sec=0, tv_nsec=0}") and \
                    re.search(r"\{fd=%s, revents=[^}]*POLLIN" % fd, poll.group(2)):
                count += 1
    return ""  # no image was ever sent


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("instructions", "waits"):
        print(__doc__, file=sys.stderr)
        return 2
    print(instructions(sys.argv[2]) if sys.argv[1] == "instructions" else waits(sys.argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main())

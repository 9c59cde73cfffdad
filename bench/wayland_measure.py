#!/usr/bin/python3
"""Times starts of Wayland programs on sway, interleaved, and prints one CSV line a start.

From the exec of a program until sway reports its window new (sway maps a window at its first
commit with a buffer, so that is its first frame on the screen), through sway's own IPC. Then,
for the same start, the peak memory (VmHWM) before SIGTERM, the CPU time from wait4 once it has
ended it, and the
wake-ups (context switches) of an idle window over IDLE seconds.

usage: wayland_measure.py RUNS IDLE NAME=COMMAND... (the environment names sway's sockets)
"""
import json
import os
import shlex
import signal
import socket
import struct
import sys
import time

MAGIC = b"i3-ipc"
SUBSCRIBE = 2


def ipc(path):
    conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    conn.connect(path)
    payload = json.dumps(["window"]).encode()
    conn.sendall(MAGIC + struct.pack("=II", len(payload), SUBSCRIBE) + payload)
    read_message(conn)  # the subscription's own answer
    return conn


def read_exactly(conn, size):
    data = b""
    while len(data) < size:
        piece = conn.recv(size - len(data))
        if not piece:
            raise EOFError("sway closed its socket")
        data += piece
    return data


def read_message(conn):
    header = read_exactly(conn, len(MAGIC) + 8)
    size, kind = struct.unpack("=II", header[len(MAGIC):])
    return kind, json.loads(read_exactly(conn, size))


def switches(pid):
    total = 0
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


def start(conn, name, command, idle):
    started = time.monotonic()
    child = os.fork()
    if child == 0:
        os.execvp(command[0], command)
    conn.settimeout(10)
    shown = None
    try:
        while shown is None:
            _, event = read_message(conn)
            if event.get("change") == "new" and event.get("container", {}).get("pid") == child:
                shown = time.monotonic()
    except (socket.timeout, EOFError):
        pass
    wakeups = ""
    if shown is not None and idle > 0:
        time.sleep(0.2)  # past the first frame's own answers
        before = switches(child)
        time.sleep(idle)
        wakeups = f"{(switches(child) - before) / idle:.2f}"
    # The peak of the program's own memory (wait4's would count the Python it was forked from).
    peak = ""
    with open(f"/proc/{child}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                peak = line.split()[1]
    os.kill(child, signal.SIGTERM)
    _, status, usage = os.wait4(child, 0)
    cpu = (usage.ru_utime + usage.ru_stime) * 1000
    paint = f"{(shown - started) * 1000:.2f}" if shown is not None else ""
    code = os.waitstatus_to_exitcode(status)
    return f"{name},{paint},{cpu:.2f},{peak},{wakeups},{code}"


def main():
    runs, idle = int(sys.argv[1]), float(sys.argv[2])
    programs = [arg.split("=", 1) for arg in sys.argv[3:]]
    conn = ipc(os.environ["SWAYSOCK"])
    print("program,paint_ms,cpu_ms,peak_kb,wakeups_s,exit")
    for run in range(runs):
        for name, command in programs:
            print(start(conn, name, shlex.split(command), idle if run == 0 else 0), flush=True)
            time.sleep(0.1)


main()

#!/usr/bin/python3
"""Turns the benchmark's raw samples into its one table: medians per program, ratios to the floor,
and the launcher's goals marked met or missed.

usage: report.py SAMPLES_CSV [--size NAME=BYTES]... [--installer-ms MS] [--note TEXT]
                 [--title NAME=TITLE]... [--windows] [--counts COUNTS_CSV] [--load N]

--counts: one start's instructions and waits for the server per program (run.sh's counts.csv).

--load: the busy loops beside the starts; the first paint's goal is set for quiet or loaded.

A program "other" in the samples (run.sh's BENCH_OTHER, another build of the launcher) gets a
column beside the launcher's.

--windows: the Windows launcher under Wine against its Win32 floor, with that build's goals."""
import argparse
import csv
import statistics
import sys

PROGRAMS = [("autorun", "autorun"), ("floor", "floor (Xlib)"), ("tk", "Tk + Pillow"),
            ("sdl2", "SDL2")]


def read_samples(path):
    samples = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            samples.setdefault((row["program"], row["mode"]), []).append(row)
    return samples


def median(rows, field):
    values = [float(r[field]) for r in rows if r["status"] == "ok" and r.get(field)]
    return statistics.median(values) if values else None


def fmt(value, digits=1):
    return "–" if value is None else f"{value:.{digits}f}"


def ratio(value, floor):
    return None if value is None or not floor else value / floor


def verdict(ok):
    return "n/a" if ok is None else ("met" if ok else "**missed**")


def check(value, test):
    return None if value is None else test(value)


def read_counts(path):
    """program -> (instructions, instructions to the first image, median of the waits)."""
    counts = {}
    if not path:
        return counts
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            waits = [int(w) for w in row["waits"].split()]
            number = lambda text: int(text) if text else None  # noqa: E731
            counts[row["program"]] = (number(row["instructions"]),
                                      number(row["instructions_to_image"]),
                                      statistics.median(waits) if waits else None)
    return counts


def build_rows(samples, sizes, counts=None, load=0):
    counts = counts or {}
    # Ahead of the floor by a quarter on a quiet machine; by 15 % beside busy loops, which take
    # the same share of either start.
    paint_goal = 0.75 if load == 0 else 0.85

    def m(program, mode, field):
        return median(samples.get((program, mode), []), field)

    def per_program(mode, field, scale=1.0):
        out = {}
        for p, _ in PROGRAMS:
            v = m(p, mode, field)
            out[p] = None if v is None else v * scale
        return out

    paint = per_program("paint", "paint_ms")
    cpu = per_program("paint", "cpu_ms")
    rss = per_program("paint", "maxrss_kb", 1 / 1024)
    paint_x = {p: ratio(v, paint["floor"]) for p, v in paint.items()}
    cpu_x = {p: ratio(v, cpu["floor"]) for p, v in cpu.items()}
    pending = m("autorun", "click", "pending_ms")
    notice_gap = m("autorun", "click", "notice_gap_ms")
    started = m("autorun", "click", "start_ms")
    idle = per_program("idle", "wakeups_s")
    size = {p: (sizes[p] / 1024 if p in sizes else None) for p, _ in PROGRAMS}
    faults = per_program("paint", "faults")
    objects = per_program("paint", "objects")
    # The same starts with transparent huge pages off for both programs.
    no_thp = {p: m(p + "_nothp", "paint", "paint_ms") for p in ("autorun", "floor", "other")}
    no_thp_x = {p: ratio(v, no_thp["floor"]) for p, v in no_thp.items()}
    # The same starts with the program's file dropped from the page cache first.
    cold = {p: m(p + "_cold", "paint", "paint_ms") for p in ("autorun", "floor")}
    cold_x = {p: ratio(v, cold["floor"]) for p, v in cold.items()}

    def counted(index, scale=1.0):
        return {p: (None if counts.get(p, (None,) * 3)[index] is None
                    else counts[p][index] * scale) for p, _ in PROGRAMS}

    instructions = counted(0, 1e-6)
    instructions_x = {p: ratio(v, instructions["floor"]) for p, v in instructions.items()}
    to_image = counted(1, 1e-6)
    waits = counted(2)

    def runs(p):
        rows = [r for (prog, _), rs in samples.items()
                if prog in (p, p + "_nothp", p + "_cold") for r in rs]
        failed = sum(r["status"] != "ok" for r in rows)
        return f"{len(rows) - failed}/{len(rows)}" if rows else "–"

    def only_autorun(value, digits=1):
        return {"autorun": fmt(value, digits)}

    def cells(values, digits=1):
        return {p: fmt(v, digits) for p, v in values.items()}

    return [
        ("first paint, ms (median)", cells(paint), "", ""),
        ("first paint ÷ floor", cells(paint_x, 2), f"≤ {paint_goal}",
         verdict(check(paint_x["autorun"], lambda v: v <= paint_goal))),
        ("first paint, huge pages off for both, ms (median)", cells(no_thp), "", ""),
        ("first paint ÷ floor, huge pages off for both", cells(no_thp_x, 2), f"≤ {paint_goal}",
         verdict(check(no_thp_x["autorun"], lambda v: v <= paint_goal))),
        ("first paint, file dropped from the page cache, ms (median)", cells(cold), "", ""),
        ("first paint ÷ floor, both files dropped", cells(cold_x, 2), "", ""),
        ("instructions of a start, millions (callgrind)", cells(instructions, 2), "", ""),
        ("instructions of a start ÷ floor", cells(instructions_x, 2), "≤ 0.7",
         verdict(check(instructions_x["autorun"], lambda v: v <= 0.7))),
        ("instructions before the first image, millions", cells(to_image, 2), "", ""),
        ("waits for the X server before the first image", cells(waits, 0), "≤ floor",
         verdict(check(waits["autorun"], lambda v: waits["floor"] is not None and
                       v <= waits["floor"]))),
        ("CPU per start, ms (median)", cells(cpu), "", ""),
        ("CPU per start ÷ floor", cells(cpu_x, 2), "≤ 1.5",
         verdict(check(cpu_x["autorun"], lambda v: v <= 1.5))),
        ("peak memory, MB (median)", cells(rss), "≤ 8",
         verdict(check(rss["autorun"], lambda v: v <= 8))),
        ("page faults before first paint", cells(faults, 0), "", ""),
        ("shared objects at first paint", cells(objects, 0), "", ""),
        ("stripped binary, KB", cells(size, 0), "", ""),
        ("click → pending look, ms", only_autorun(pending, 2), "≤ 5",
         verdict(check(pending, lambda v: v <= 5))),
        ("pending look: notice after button, ms", only_autorun(notice_gap, 2), "0 (one update)",
         verdict(check(notice_gap, lambda v: v == 0))),
        ("click → installer started, ms", only_autorun(started, 2), "10 – 15",
         verdict(check(started, lambda v: 10 <= v <= 15))),
        ("idle wake-ups per s", cells(idle, 2), "0", verdict(check(idle["autorun"], lambda v: v == 0))),
        ("runs ok / all", {p: runs(p) for p, _ in PROGRAMS}, "all ok",
         verdict(None if runs("autorun") == "–" else
                 runs("autorun").split("/")[0] == runs("autorun").split("/")[1])),
    ]


def build_windows_rows(samples, sizes):
    """The Windows launcher's own goals: its first paint no later than the Win32 floor's, and
    the i686 executable (the one that ships) within 512 KB."""
    def per_program(field, scale=1.0):
        out = {}
        for p in ("autorun", "floor"):
            v = median(samples.get((p, "paint"), []), field)
            out[p] = None if v is None else v * scale
        return out

    paint, cpu = per_program("paint_ms"), per_program("cpu_ms")
    rss = per_program("maxrss_kb", 1 / 1024)
    paint_x = {p: ratio(v, paint["floor"]) for p, v in paint.items()}
    cpu_x = {p: ratio(v, cpu["floor"]) for p, v in cpu.items()}
    size = {p: (sizes[p] / 1024 if p in sizes else None) for p in ("autorun", "floor")}

    def cells(values, digits=1):
        return {p: fmt(v, digits) for p, v in values.items()}

    def runs(p):
        rows = samples.get((p, "paint"), [])
        return f"{sum(r['status'] == 'ok' for r in rows)}/{len(rows)}" if rows else "–"

    all_ok = runs("autorun") != "–" and runs("autorun").split("/")[0] == runs("autorun").split("/")[1]
    return [
        ("first paint, ms (median)", cells(paint), "", ""),
        ("first paint ÷ floor", cells(paint_x, 2), "≤ 1.0",
         verdict(check(paint_x["autorun"], lambda v: v <= 1.0))),
        ("CPU per start, ms (median)", cells(cpu), "", ""),
        ("CPU per start ÷ floor", cells(cpu_x, 2), "", ""),
        ("peak memory, MB (median)", cells(rss), "", ""),
        ("stripped size, KB", cells(size, 0), "≤ 512 (i686)",
         verdict(check(size["autorun"], lambda v: v <= 512))),
        ("runs ok / all", {p: runs(p) for p in ("autorun", "floor")}, "all ok",
         verdict(all_ok if runs("autorun") != "–" else None)),
    ]


def build_wait_rows(samples, installer_ms):
    """The start call's wait, with an installer stand-in that maps its window installer_ms after
    its start: the set time is the baseline the measured ones are read against."""
    rows = samples.get(("autorun", "wait"), [])
    mapped, gone, shown = (median(rows, f) for f in ("mapped_ms", "gone_ms", "shown_ms"))
    set_ms = f"{installer_ms:.0f}"
    return [
        ("click → installer's window mapped, ms", {"autorun": fmt(mapped), "set": set_ms},
         "", ""),
        ("installer's window mapped → launcher gone, ms", {"autorun": fmt(gone), "set": "–"},
         "≤ 300", verdict(check(gone, lambda v: v <= 300))),
        ("pending look on screen before the installer's window, ms",
         {"autorun": fmt(shown), "set": set_ms}, "≥ set",
         verdict(check(shown, lambda v: v >= installer_ms))),
        ("runs ok / all", {"autorun": f"{sum(r['status'] == 'ok' for r in rows)}/{len(rows)}",
                           "set": "–"}, "all ok",
         verdict(None if not rows else all(r["status"] == "ok" for r in rows))),
    ]


def print_table(rows, columns=PROGRAMS):
    header = ["measure"] + [title for _, title in columns] + ["goal (autorun)", "autorun"]
    table = [[name] + [values.get(p, "–") for p, _ in columns] + [goal, met]
             for name, values, goal, met in rows]
    widths = [max(len(r[i]) for r in [header] + table) for i in range(len(header))]

    def line(cells):
        parts = [c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in
                 enumerate(zip(cells, widths))]
        return "| " + " | ".join(parts) + " |"

    print(line(header))
    print("|" + "|".join(("-" * (w + 1) + ":") if i else "-" * (w + 2)
                         for i, w in enumerate(widths)) + "|")
    for r in table:
        print(line(r))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("samples")
    parser.add_argument("--size", action="append", default=[], metavar="NAME=BYTES")
    parser.add_argument("--installer-ms", type=float, default=None)
    parser.add_argument("--note", default="")
    parser.add_argument("--title", action="append", default=[], metavar="NAME=TITLE",
                        help="another column title, e.g. floor=\"floor (Win32)\"")
    parser.add_argument("--counts", default=None, metavar="COUNTS_CSV",
                        help="instructions and waits of one start per program")
    parser.add_argument("--load", type=int, default=0, metavar="N",
                        help="busy loops beside the starts (the first paint's goal follows)")
    parser.add_argument("--windows", action="store_true",
                        help="the Windows launcher against the Win32 floor, with its goals")
    args = parser.parse_args()
    titles = dict(s.split("=", 1) for s in args.title)
    PROGRAMS[:] = [(p, titles.get(p, title)) for p, title in PROGRAMS]
    sizes = {name: int(value) for name, value in (s.split("=", 1) for s in args.size)}
    if args.note:
        print(args.note)
        print()
    samples = read_samples(args.samples)
    if any(program == "other" for program, _ in samples):
        PROGRAMS.insert(1, ("other", titles.get("other", "other build")))
    # Peers that were not run (run.sh's BENCH_QUICK) get no column.
    PROGRAMS[:] = [p for p in PROGRAMS
                   if p[0] in ("autorun", "floor") or any(prog == p[0] for prog, _ in samples)]
    if args.windows:
        print_table(build_windows_rows(samples, sizes),
                    [p for p in PROGRAMS if p[0] in ("autorun", "floor")])
        return 0
    print_table(build_rows(samples, sizes, read_counts(args.counts), args.load))
    if args.installer_ms is not None:
        print()
        print_table(build_wait_rows(samples, args.installer_ms),
                    [("autorun", "autorun"), ("set", "installer stand-in (set)")])
    return 0


if __name__ == "__main__":
    sys.exit(main())

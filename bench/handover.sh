#!/usr/bin/env bash
# The handover from the launcher to a GTK installer as a compositing desktop shows it: mutter as
# the X11 window and compositing manager on a private Xvfb, an installer that comes up 2 s after
# Install as a GTK 3 window on X11 (zenity), and the screen grabbed every 4 ms
# (bench/handover_watch.c) from just before each click until the installer has been alone on it
# for 500 ms. Prints one Markdown table: per launcher, in how many clicks the screen showed the
# empty desktop, or the launcher leaving with nothing else on it, between the two windows.
#
# Usage: bench/handover.sh [CLICKS] [NAME=AUTORUN ...]
#   CLICKS   clicks on Install for each launcher, interleaved (default 20)
#   NAME=AUTORUN  the launchers to compare, e.g. before=/tmp/old/build/autorun; without any, the
#            tree's own, built as shipped in build/bench
#   HANDOVER_OUT     where the logs, a CSV and the pictures of empty frames go (build/handover)
#   HANDOVER_RENDER  render_form to draw the launcher's two looks with (default: the one beside
#                    the first launcher that has one)
set -euo pipefail
cd "$(dirname "$0")/.."
clicks=20
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  clicks=$1
  shift
fi
((clicks > 0)) || { echo "usage: bench/handover.sh [CLICKS] [NAME=AUTORUN ...]" >&2; exit 2; }
out=${HANDOVER_OUT:-build/handover}
die() {
  echo "handover: $1" >&2
  exit "${2:-1}"
}

scripts/deps.sh handover

names=()
declare -A launcher=()
if (($# == 0)); then
  source bench/tree.sh
  build_tree handover-build.log
  set -- "tree=$tree_autorun"
fi
for arg in "$@"; do
  [[ $arg =~ ^([A-Za-z0-9_-]+)=(.+)$ ]] || die "'$arg' is not NAME=AUTORUN" 2
  [[ -x ${BASH_REMATCH[2]} ]] || die "${BASH_REMATCH[2]} is not a program" 2
  names+=("${BASH_REMATCH[1]}")
  launcher[${BASH_REMATCH[1]}]=$(realpath "${BASH_REMATCH[2]}")
done
render=${HANDOVER_RENDER:-}
for name in "${names[@]}"; do
  if [[ -z $render && -x $(dirname "${launcher[$name]}")/render_form ]]; then
    render=$(dirname "${launcher[$name]}")/render_form
  fi
done
[[ -n $render ]] || die "no render_form beside the launchers; set HANDOVER_RENDER" 2

mkdir -p "$out"
rm -rf "$out/frames" "$out"/*.log "$out/clicks.csv"
mkdir "$out/frames"
out=$(realpath "$out")
work=$(mktemp -d)
xvfb="" bus="" mutter="" app="" watcher=""
# Everything started here ends with the script, by its process id; the installer (started by the
# launcher, in a session of its own) writes its own.
stop() {
  local pid
  [[ -s $work/installer.pid ]] && { kill "$(<"$work/installer.pid")" 2>/dev/null || true; }
  for pid in $watcher $app $mutter $bus $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop EXIT

watch=$work/handover_watch
cc -O2 -Wall -Wextra -Wpedantic -Werror bench/handover_watch.c -lXext -lX11 -lm -o "$watch"
"$render" "$work/ready.png"
"$render" --pending "$work/pending.png"
convert "$work/ready.png" "$work/ready.ppm"
convert "$work/pending.png" "$work/pending.ppm"

# Xvfb with GLX: mutter composites with OpenGL, here Mesa's software renderer.
Xvfb -displayfd 3 -screen 0 1024x768x24 +extension GLX -nolisten tcp -noreset \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || die "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
export DISPLAY=:$(<"$work/display")
# The X server's own root colour: were the grab to show the X server's screen rather than the
# compositor's picture, the desktop would be this colour.
root_colour=00FF7F
xsetroot -solid "#$root_colour"

# A session bus of our own for mutter and the installer; no accessibility bus (a process that
# would outlive the run).
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
bus=$!
for _ in $(seq 100); do [[ -s $work/bus ]] && break; sleep 0.05; done
[[ -s $work/bus ]] || die "no session bus: $(<"$work/bus.log")"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus") NO_AT_BRIDGE=1
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

LIBGL_ALWAYS_SOFTWARE=1 mutter --x11 --replace --sm-disable >"$work/mutter.log" 2>&1 &
mutter=$!
# Up once it manages windows and its picture, not the root colour, is what a grab of the screen
# shows.
desktop_colour=$root_colour
for _ in $(seq 150); do
  kill -0 "$mutter" 2>/dev/null || die "mutter ended: $(tail -n 5 "$work/mutter.log")"
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    "$watch" save "$work/desktop.ppm"
    desktop_colour=$(convert "$work/desktop.ppm" -format '%[hex:p{512,384}]' info:)
    [[ $desktop_colour != "$root_colour" ]] && break
  fi
  sleep 0.1
done
[[ $desktop_colour != "$root_colour" ]] || die "mutter composites nothing: the screen shows the root colour"
sleep 1 # its first frames settled
"$watch" save "$work/desktop.ppm"
echo "== $(mutter --version | head -n 1) composites $DISPLAY (the screen's middle:" \
  "#$desktop_colour, not the root's #$root_colour); installer: zenity $(zenity --version) on GTK 3," \
  "X11" >&2

for name in "${names[@]}"; do
  mkdir -p "$work/$name/system"
  cp "${launcher[$name]}" "$work/$name/autorun"
  # The installer notes its process, to be closed after the click, and comes up 2 s after its start.
  printf '#!/bin/sh\necho $$ >"%s/installer.pid"\nsleep 2\n%s\n' "$work" \
    'GDK_BACKEND=x11 exec zenity --info --text="The installer"' >"$work/$name/system/setup.exe"
  chmod +x "$work/$name/system/setup.exe"
done

# click NAME N — one start of that launcher, Install clicked, the screen recorded to
# $out/NAME-N.log; the frames without the installer that show no whole launcher go to $out/frames.
click() {
  local name=$1 n=$2 window="" geometry x y code=0 log=$out/$1-$2.log
  rm -f "$work/installer.pid"
  (cd "$work/$name" && exec ./autorun) >"$work/app.out" 2>&1 &
  app=$!
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^autorun$' 2>/dev/null | head -n 1) || true
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || die "$name showed no window"
  geometry=$(xwininfo -id "$window" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
  read -r x y <<<"$geometry"
  "$watch" ready "$work/ready.ppm" "$work/desktop.ppm" "$x" "$y" ||
    die "$name: the ready look never showed at +$x+$y"
  rm -rf "$work/keep"
  "$watch" watch "$work/ready.ppm" "$work/pending.ppm" "$work/desktop.ppm" "$x" "$y" "$work/keep" \
    >"$log" &
  watcher=$!
  sleep 0.2
  xdotool mousemove --window "$window" 190 370 click 1 mousemove 0 0
  wait "$watcher" || true
  watcher=""
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill "$app" 2>/dev/null || true
  wait "$app" || code=$?
  app=""
  echo "exit $code" >>"$log"
  if [[ -s $work/installer.pid ]]; then
    kill "$(<"$work/installer.pid")" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$(<"$work/installer.pid")" 2>/dev/null || break; sleep 0.1; done
  fi
  local frame
  for frame in "$work"/keep/*-empty.ppm "$work"/keep/*-fading.ppm; do
    [[ -e $frame ]] && convert "$frame" "$out/frames/$name-$n-$(basename "${frame%.ppm}").png"
  done
  sleep 0.5 # the installer's window gone from the screen
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for n in $(seq "$clicks"); do
  order=("${names[@]}")
  # Every second round the other way round, so neither launcher always follows the same one.
  if ((n % 2 == 0)); then
    for ((i = 0; i < ${#names[@]}; ++i)); do order[i]=${names[${#names[@]} - 1 - i]}; done
  fi
  for name in "${order[@]}"; do
    click "$name" "$n"
    echo "== $name click $n: $(grep -cw empty "$out/$name-$n.log" || true) empty frames" >&2
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$out" "$clicks" "$load_before" "$load_after" "${names[@]}" <<'EOF'
import csv, statistics, sys
out, clicks, load_before, load_after = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
names = sys.argv[5:]
LAUNCHER_AND_INSTALLER = {"both", "fading+installer", "installer"}
FRAME_MS = 17  # a compositor's frame at 60 Hz: a longer time between grabs can hide one

def one(path):
    frames, end, code, every, blind = [], None, None, None, None
    for line in open(path):
        f = line.split()
        if not f or f[0] == "#":
            continue
        if f[0] == "exit":
            code = int(f[1])
        elif f[1] in ("end", "timeout"):
            end = (float(f[0]), f[1])
            every, blind = (float(x.split("=")[1].rstrip("ms")) for x in f[3:5])
        else:
            frames.append((float(f[0]), f[1], "pending=1" in f))
    stop = end[0] if end else frames[-1][0]
    def held(cls):  # each frame lasts until the next changed grab
        spans = [(frames[i + 1][0] if i + 1 < len(frames) else stop) - t
                 for i, (t, c, _) in enumerate(frames) if c == cls]
        return sum(spans) if spans else None
    shown = next((t for t, c, _ in frames if c in LAUNCHER_AND_INSTALLER), None)
    first = next((c for _, c, _ in frames if c not in ("ready", "pending")), None)
    gone = None
    for t, c, _ in frames:
        if c in ("installer", "empty"):
            gone = gone if gone is not None else t
        else:
            gone = None
    return {"empty_ms": held("empty"), "alone_ms": held("fading"), "beside": first == "both",
            "pending": any(p for _, _, p in frames), "timeout": not end or end[1] == "timeout",
            "gap_ms": gone - shown if gone is not None and shown is not None else None,
            "exit": code, "every_ms": every, "blind_ms": blind}

rows = []
for name in names:
    for n in range(1, clicks + 1):
        rows.append({"launcher": name, "click": n, **one(f"{out}/{name}-{n}.log")})
with open(f"{out}/clicks.csv", "w", newline="") as f:
    w = csv.DictWriter(f, fieldnames=list(rows[0]))
    w.writeheader()
    w.writerows(rows)

def span(values):
    values = [v for v in values if v is not None]
    return f"{min(values):.0f}–{max(values):.0f}" if values else "–"

print(f"\n{clicks} clicks each; load average {load_before} before, {load_after} after\n")
print("| launcher | empty desktop between the two | its length, ms "
      "| launcher leaving, nothing else shown | its length, ms "
      "| pending look seen | installer's first frame beside the whole launcher "
      "| installer's first frame → launcher gone, ms: median (range) "
      f"| handover seen whole (no gap over {FRAME_MS} ms between grabs) | timeouts | exit ≠ 0 |")
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
for name in names:
    mine = [r for r in rows if r["launcher"] == name]
    gaps = [r["gap_ms"] for r in mine if r["gap_ms"] is not None]
    empty = [r["empty_ms"] for r in mine if r["empty_ms"]]
    alone = [r["alone_ms"] for r in mine if r["alone_ms"]]
    gap = f"{statistics.median(gaps):.0f} ({span(gaps)})" if gaps else "–"
    seen = sum(1 for r in mine if r["blind_ms"] is not None and r["blind_ms"] <= FRAME_MS)
    of = f" of {len(mine)}"
    print(f"| {name} | {len(empty)}{of} | {span(empty)} | {len(alone)}{of} | {span(alone)} "
          f"| {sum(r['pending'] for r in mine)}{of} | {sum(r['beside'] for r in mine)}{of} "
          f"| {gap} | {seen}{of} "
          f"| {sum(r['timeout'] for r in mine)} | {sum(1 for r in mine if r['exit'] != 0)} |")
every = [r["every_ms"] for r in rows if r["every_ms"]]
blind = [r["blind_ms"] for r in rows if r["blind_ms"] is not None]
print(f"\nThe screen was grabbed every {statistics.mean(every):.1f} ms on average. The longest time"
      " between two grabs from the launcher's last whole frame on, in which a short state can go"
      f" unseen: {statistics.median(blind):.0f} ms in the median click, {max(blind):.0f} ms at most."
      f"\nLogs, clicks.csv and the frames without a whole launcher or the installer: {out}")
EOF

#!/usr/bin/env bash
# The handover from the launcher to the installer in a GNOME session as a user has it: mutter as
# the Wayland compositor, headless on a 1280 x 1024 monitor, with its XWayland, in a D-Bus session
# of its own with PipeWire and WirePlumber and GNOME's default settings. The screen is watched
# frame by frame through mutter's screen cast and the clicks come through its remote desktop
# (tests/wayland/gnome_handover.py). For the launcher on X11 (in XWayland) and on Wayland, each with three
# installers that come up 1 s after Install: zenity (GTK 3) on X11, zenity on Wayland, and an X11
# window drawn 700 ms after its map (tests/tools/late_installer.c). Quiet, then beside two busy loops.
#
# Usage: bench/gnome_handover.sh [CLICKS] [AUTORUN]
#   CLICKS   clicks on Install for each launcher and installer, interleaved (default 40)
#   AUTORUN  the launcher to measure (default: the tree's, built as shipped in build/bench)
#   HANDOVER_OUT    where the logs and the CSV go (build/gnome-handover)
#   HANDOVER_LOADS  the busy loops of each pass (default "0 2")
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z ${AUTORUN_HANDOVER_BUS:-} ]]; then
  AUTORUN_HANDOVER_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
clicks=40
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  clicks=$1
  shift
fi
((clicks > 0)) || { echo "usage: bench/gnome_handover.sh [CLICKS] [AUTORUN]" >&2; exit 2; }
out=${HANDOVER_OUT:-build/gnome-handover}
die() {
  echo "gnome_handover: $1" >&2
  exit "${2:-1}"
}

scripts/deps.sh build gnome-handover
if (($# == 0)); then
  source bench/tree.sh
  build_tree gnome-handover-build.log
  set -- "$tree_autorun"
fi
autorun=$(realpath "$1")
render=$(dirname "$autorun")/render_form
[[ -x $autorun && -x $render ]] || die "$1 is not a launcher with render_form beside it" 2

rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d)
load=()
source tests/wayland/gnome_session.sh
stop() {
  ((${#load[@]})) && kill "${load[@]}" 2>/dev/null
  end_gnome_session
  rm -rf "$work"
}
trap stop EXIT

"$render" "$work/ready.png"
"$render" --pending "$work/pending.png"
convert "$work/ready.png" "$work/ready.ppm"
convert "$work/pending.png" "$work/pending.ppm"
cc -O2 -Wall -Wextra -Werror tests/tools/late_installer.c -lX11 -lXext -o "$work/late_installer"
# The installers, each noting its process id to be ended after the click.
mkdir "$work/installers"
installer() {
  printf '#!/bin/sh\necho $$ >>"$HANDOVER_PID"\nsleep 1\n%s\n' "$2" >"$work/installers/$1"
  chmod +x "$work/installers/$1"
}
installer gtk-x11 'GDK_BACKEND=x11 exec zenity --info --text="The installer"'
installer gtk-wayland 'GDK_BACKEND=wayland exec zenity --info --text="The installer"'
installer late-x11 "exec $work/late_installer 700 3000"

export NO_AT_BRIDGE=1  # no accessibility bus: a process that would outlive the run
start_gnome_session "$work" x11 || die "the session did not start"
echo "== $(mutter --version | head -n 1), headless, 1280 x 1024, XWayland $DISPLAY;" \
  "zenity $(zenity --version) on GTK 3" >&2

cases=()
for system in x11 wayland; do
  for kind in gtk-x11 gtk-wayland late-x11; do
    [[ $system-$kind =~ ${HANDOVER_ONLY:-.} ]] &&
      cases+=("$system-$kind:$autorun:$system:$work/installers/$kind")
  done
done
if [[ -n ${HANDOVER_XLOG:-} ]]; then
  "$HANDOVER_XLOG" >"$out/xlog.txt" &
  GNOME_SESSION_PIDS+=($!)
fi
for level in ${HANDOVER_LOADS:-0 2}; do
  for _ in $(seq "$level"); do
    sh -c 'while :; do :; done' &
    load+=($!)
  done
  mkdir -p "$out/load-$level"
  before=$(cut -d' ' -f1-3 /proc/loadavg)
  /usr/bin/python3 tests/wayland/gnome_handover.py "$out/load-$level" "$clicks" "$work/ready.ppm" \
    "$work/pending.ppm" "${cases[@]}" >"$out/load-$level/clicks.csv"
  after=$(cut -d' ' -f1-3 /proc/loadavg)
  ((${#load[@]})) && { kill "${load[@]}" 2>/dev/null; wait "${load[@]}" 2>/dev/null || true; }
  load=()
  /usr/bin/python3 - "$out/load-$level/clicks.csv" "$level" "$before" "$after" <<'EOF'
import csv, statistics, sys
path, level, before, after = sys.argv[1:]
rows = list(csv.DictReader(open(path)))
print(f"\n{level} busy loops; load average {before} before, {after} after\n")
print("| launcher | installer | clicks with the empty desktop (frames) | launcher fading alone "
      "| launcher whole at the installer's first frame | installer's first frame → launcher gone, "
      "ms: median (max) | installer drawn in full → launcher gone, ms: median (max) "
      "| gone within 200 ms of that | exit ≠ 0 |")
print("|---|---|---:|---:|---:|---:|---:|---:|---:|")
def figures(values):
    return f"{statistics.median(values):.0f} ({max(values):.0f})" if values else "–"
for case in dict.fromkeys(r["case"] for r in rows):
    mine = [r for r in rows if r["case"] == case]
    system, installer = case.split("-", 1)
    seen = [float(r["gone_after_installer_ms"]) for r in mine if r["gone_after_installer_ms"]]
    drawn = [float(r["gone_after_drawn_ms"]) for r in mine if r["gone_after_drawn_ms"]]
    of = f" of {len(mine)}"
    empty = [r for r in mine if int(r["empty_frames"])]
    print(f"| {system} | {installer} | {len(empty)}{of} ({sum(int(r['empty_frames']) for r in mine)}) "
          f"| {sum(1 for r in mine if int(r['fading_alone_frames']))}{of} "
          f"| {sum(r['whole_at_installer'] == 'True' for r in mine)}{of} | {figures(seen)} "
          f"| {figures(drawn)} | {sum(1 for g in drawn if g <= 200)}{of} "
          f"| {sum(r['exit'] != '0' for r in mine)} |")
EOF
done
echo -e "\nLogs (one line per frame) and clicks.csv: $out" >&2

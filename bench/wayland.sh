#!/usr/bin/env bash
# Benchmarks the launcher as a Wayland client against a floor (a bare Wayland client with
# libjpeg) on sway, headless, and prints one table; then how long the launcher's window takes
# under a sway that starts XWayland only when an X client comes, cold, as a Wayland client and
# through XWayland (sway restarted for each start).
#
# Usage: bench/wayland.sh [RUNS]   RUNS starts of each program, interleaved (default 15)
#   BENCH_LOAD   busy loops kept running beside the timed starts (default 0: quiet)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
out=${BENCH_BUILD:-build/bench}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/wayland.sh [RUNS]" >&2; exit 2; }
source bench/load.sh
scripts/deps.sh build bench
command -v sway >/dev/null || scripts/deps.sh test

echo "== building autorun in $out" >&2
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DAUTORUN_TESTS=OFF >/dev/null
cmake --build "$out" -j2 --target autorun >"$out/autorun-build.log" 2>&1
bin=$out/programs
mkdir -p "$bin"
protocols=$(pkg-config --variable=pkgdatadir wayland-protocols)
wayland-scanner client-header "$protocols/stable/xdg-shell/xdg-shell.xml" "$bin/xdg-shell-client-protocol.h"
wayland-scanner private-code "$protocols/stable/xdg-shell/xdg-shell.xml" "$bin/xdg-shell-protocol.c"
cc -O2 -Wall -Wextra -Wpedantic -Werror -Ibench -I"$bin" \
    -DBACKGROUND_JPG="\"$PWD/resources/background.jpg\"" bench/floor_wayland.c \
    bench/background.c "$bin/xdg-shell-protocol.c" -lwayland-client -ljpeg -o "$bin/floor_wayland"

work=$(mktemp -d)
chmod 755 "$work"
# sway refuses root: as root, it (and, for XWayland's sake, which lets only its own user in, the
# cold starts) run as nobody.
as_sway_user=()
[[ $(id -u) -eq 0 ]] && as_sway_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
sway_pid=""
stop_sway() {
    [[ -n $sway_pid ]] || return 0
    kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
    sway_pid=""
}
trap 'stop_load; stop_sway; rm -rf "$work"' EXIT
# start_sway XWAYLAND (disable, or enable: started when the first X client comes) — a fresh sway, headless; as root it runs as nobody (it
# refuses root), which owns its runtime folder.
start_sway() {
    stop_sway
    export XDG_RUNTIME_DIR=$work/runtime
    rm -rf "$XDG_RUNTIME_DIR" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    printf 'output HEADLESS-1 resolution 1280x1024 position 0 0\nxwayland %s\n' "$1" >"$work/sway.config"
    echo "exec_always echo \$DISPLAY >$XDG_RUNTIME_DIR/display" >>"$work/sway.config"
    local run=()
    if [[ $(id -u) -eq 0 ]]; then
        chown nobody "$XDG_RUNTIME_DIR"
        run=("${as_sway_user[@]}")
    fi
    HOME=$XDG_RUNTIME_DIR WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${run[@]}" sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    for _ in $(seq 100); do
        export WAYLAND_DISPLAY SWAYSOCK
        WAYLAND_DISPLAY=$(cd "$XDG_RUNTIME_DIR" && ls wayland-[0-9] 2>/dev/null | head -n 1) || true
        SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1) || true
        [[ -n $WAYLAND_DISPLAY && -n $SWAYSOCK && -s $XDG_RUNTIME_DIR/display ]] &&
            swaymsg -t get_version >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    echo "bench: sway did not start: $(tail -n 3 "$work/sway.log")" >&2
    exit 1
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
column_of() { awk -F, -v p="$1" -v c="$2" '$1 == p && $c != "" { print $c }' "$3"; }

mkdir -p "$work/medium/system"
cp "$out/autorun" "$work/medium/autorun"
start_sway disable
unset DISPLAY
start_load
echo "== $runs starts of each, interleaved, on sway $(sway --version | awk '{ print $3 }') headless, $load_level busy loops beside" >&2
/usr/bin/python3 bench/wayland_measure.py "$runs" 3 "autorun=$work/medium/autorun" \
    "floor=$bin/floor_wayland" >"$out/wayland-samples.csv"
stop_load

echo "== counting instructions and waits for the compositor" >&2
declare -A instructions syncs
for program in autorun floor; do
    command=$work/medium/autorun
    [[ $program == floor ]] && command=$bin/floor_wayland
    /usr/bin/python3 bench/wayland_measure.py 1 0 "$program=valgrind --tool=callgrind --callgrind-out-file=$work/callgrind.$program $command" >/dev/null 2>&1
    instructions[$program]=$(sed -n 's/^summary: //p' "$work/callgrind.$program" | head -n 1)
    WAYLAND_DEBUG=client /usr/bin/python3 bench/wayland_measure.py 1 0 "$program=$command" \
        >/dev/null 2>"$work/debug.$program"
    # Until the first frame: each sync is one wait for the compositor, the first configure another.
    syncs[$program]=$(awk '/wl_surface@[0-9]+\.attach\(/ { exit } /-> wl_display@1\.sync\(/ { n++ } END { print n + 0 }' "$work/debug.$program")
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b; else print "-" }'; }
samples=$out/wayland-samples.csv
paint_a=$(column_of autorun 2 "$samples" | median)
paint_f=$(column_of floor 2 "$samples" | median)
rss_a=$(column_of autorun 4 "$samples" | median)
rss_f=$(column_of floor 4 "$samples" | median)
echo
echo "| measure (launcher ÷ floor), sway headless | launcher | floor | ratio |"
echo "|---|---:|---:|---:|"
echo "| first paint, median of $runs (ms) | $paint_a | $paint_f | $(ratio "$paint_a" "$paint_f") |"
echo "| instructions of a start, first paint and close (callgrind) | ${instructions[autorun]} | ${instructions[floor]} | $(ratio "${instructions[autorun]}" "${instructions[floor]}") |"
echo "| waits for the compositor before the first frame | $((syncs[autorun] + 1)) | $((syncs[floor] + 1)) | |"
echo "| peak memory (kB) | $rss_a | $rss_f | $(ratio "$rss_a" "$rss_f") |"
echo "| wake-ups a second while it waits | $(column_of autorun 5 "$samples" | head -n 1) | $(column_of floor 5 "$samples" | head -n 1) | |"

# Cold: sway started afresh for each start, XWayland started only when an X client comes.
echo "== cold starts under sway with XWayland on demand, $runs of each, interleaved" >&2
cold=$out/wayland-cold.csv
echo "program,paint_ms,cpu_ms,peak_kb,wakeups_s,exit" >"$cold"
for run in $(seq "$runs"); do
    for path in wayland x11; do
        start_sway enable
        sleep 0.5  # both paths start on a compositor that has settled
        x_display=$(cat "$XDG_RUNTIME_DIR/display")
        /usr/bin/python3 bench/wayland_measure.py 1 0 \
            "$path=${as_sway_user[*]} env DISPLAY=$x_display AUTORUN_WINDOW_SYSTEM=$path $work/medium/autorun" |
            tail -n 1 >>"$cold"
    done
done
stop_sway
cold_w=$(column_of wayland 2 "$cold" | median)
cold_x=$(column_of x11 2 "$cold" | median)
echo
echo "| the launcher's window up, cold, sway with XWayland on demand | as a Wayland client | through XWayland | ratio |"
echo "|---|---:|---:|---:|"
echo "| median of $runs (ms) | $cold_w | $cold_x | $(ratio "$cold_w" "$cold_x") |"
echo
echo "samples: $samples, $cold; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

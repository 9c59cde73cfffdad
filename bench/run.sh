#!/usr/bin/env bash
# Benchmarks the launcher against a floor (bare Xlib + libjpeg) and two peers (Tk + Pillow, SDL2)
# on a private Xvfb without a window manager, and prints one table. Raw samples go to
# build/bench/samples.csv, the counts of one start (instructions, waits for the server) to
# build/bench/counts.csv.
#
# Usage: bench/run.sh [RUNS]     RUNS starts of each program, interleaved (default 15)
#   BENCH_IDLE_SECONDS  how long the waiting window is watched for wake-ups (default 5)
#   BENCH_INSTALLER_MS  when the slow installer stand-in maps its window (default 1000)
#   BENCH_LOAD          busy loops kept running beside the timed starts (default 0: quiet)
#   BENCH_SERVER        reset: the server resets between starts, as each start's last client
#                       leaves (default); kept: another client keeps it up all the while
#   BENCH_OTHER         another build of the launcher, measured beside it (column "other")
#   BENCH_QUICK         1: the first paints only (no peers, clicks, idle watch or counts)
#   BENCH_BUILD         build folder (default build/bench)
set -euo pipefail
# The X11 launcher is measured here, even when run inside a Wayland session.
unset WAYLAND_DISPLAY
cd "$(dirname "$0")/.."
runs=${1:-15}
idle_seconds=${BENCH_IDLE_SECONDS:-5}
installer_ms=${BENCH_INSTALLER_MS:-1000}
out=${BENCH_BUILD:-build/bench}
server=${BENCH_SERVER:-reset}
other=${BENCH_OTHER:-}
quick=${BENCH_QUICK:-0}
[[ $server == reset || $server == kept ]] || { echo "bench: BENCH_SERVER is reset or kept" >&2; exit 2; }
[[ -z $other || -x $other ]] || { echo "bench: BENCH_OTHER is no program: $other" >&2; exit 2; }
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/run.sh [RUNS]" >&2; exit 2; }
source bench/load.sh

scripts/deps.sh build bench

# The launcher as shipped: Release, no tests.
echo "== building autorun in $out" >&2
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DAUTORUN_TESTS=OFF >/dev/null
have_autorun=1
if ! cmake --build "$out" -j2 --target autorun >"$out/autorun-build.log" 2>&1; then
  echo "bench: autorun does not build (see $out/autorun-build.log); measuring the others only" >&2
  have_autorun=0
fi

# The benchmark's own programs: plain C, built as plainly.
echo "== building the benchmark programs" >&2
bin=$out/programs
mkdir -p "$bin"
cc=(cc -O2 -Wall -Wextra -Wpedantic -Werror -Ibench -DBACKGROUND_JPG="\"$PWD/resources/background.jpg\"")
"${cc[@]}" bench/measure.c bench/background.c -lXtst -lXdamage -lXfixes -lX11 -ljpeg -o "$bin/measure"
"${cc[@]}" bench/floor.c bench/background.c -lX11 -ljpeg -o "$bin/floor"
"${cc[@]}" $(pkg-config --cflags sdl2) bench/peer_sdl2.c bench/background.c \
  $(pkg-config --libs sdl2) -ljpeg -o "$bin/peer_sdl2"
"${cc[@]}" -DSTANDIN_WINDOW bench/setup_standin.c -lX11 -o "$bin/setup_standin"
"${cc[@]}" bench/no_thp.c -o "$bin/no_thp"
"${cc[@]}" bench/cold.c -o "$bin/cold"
"${cc[@]}" bench/keep_server.c -lX11 -o "$bin/keep_server"

# A private X server; -displayfd names a free display once it is ready.
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
keeper=
trap 'stop_load; [[ -n $keeper ]] && kill "$keeper"; kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[[ -s $work/display ]] || { echo "bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
if [[ $server == kept ]]; then
  "$bin/keep_server" >"$work/kept" &
  keeper=$!
  for _ in $(seq 100); do [[ -s $work/kept ]] && break; sleep 0.05; done
  [[ -s $work/kept ]] || { echo "bench: keep_server did not connect" >&2; exit 1; }
fi

# The medium for the click: the launcher beside system/setup.exe, a stand-in that notes when it
# starts.
medium=$work/medium
mkdir -p "$medium/system"
cp "$bin/setup_standin" "$medium/system/setup.exe"
[[ $have_autorun == 1 ]] && cp "$out/autorun" "$medium/autorun"
# And one whose installer maps its window late (BENCH_INSTALLER_WINDOW_MS, set for the wait runs).
slow=$work/slow-medium
mkdir -p "$slow/system"
cp "$bin/setup_standin" "$slow/system/setup.exe"
[[ $have_autorun == 1 ]] && cp "$out/autorun" "$slow/autorun"

declare -A command=(
  [autorun]="$out/autorun"
  [floor]="$bin/floor"
  [tk]="/usr/bin/python3 bench/peer_tk.py resources/background.jpg"
  [sdl2]="$bin/peer_sdl2"
  # The same two starts with transparent huge pages off, as on a machine without them.
  [autorun_nothp]="$bin/no_thp $out/autorun"
  [floor_nothp]="$bin/no_thp $bin/floor"
  # Their files dropped from the page cache just before (the libraries stay cached).
  [autorun_cold]="$bin/cold $PWD/$out/autorun"
  [floor_cold]="$bin/cold $PWD/$bin/floor"
  [other]="$other"
  [other_nothp]="$bin/no_thp $other"
)
programs=(floor floor_nothp floor_cold)
[[ $quick == 1 ]] || programs+=(tk sdl2)
[[ $have_autorun == 1 ]] && programs=(autorun "${programs[@]}" autorun_nothp autorun_cold)
[[ -n $other ]] && programs+=(other other_nothp)

samples=$out/samples.csv
echo "program,mode,run,status,paint_ms,cover_ms,cpu_ms,maxrss_kb,pending_ms,start_ms,wakeups_s,notice_gap_ms,mapped_ms,gone_ms,shown_ms,faults,objects" >"$samples"
measure() {  # program mode run [mode arguments]
  local program=$1 mode=$2 run=$3 result
  shift 3
  local run_it=${command[$program]}
  [[ $mode == click ]] && run_it=$medium/autorun  # the copy that has the installer beside it
  [[ $mode == wait ]] && run_it="env BENCH_INSTALLER_WINDOW_MS=$installer_ms $slow/autorun"
  # shellcheck disable=SC2086  # the command is words on purpose
  result=$("$bin/measure" "$mode" "$@" -- $run_it) || true
  echo "$program,$mode,$run,${result:-fail:no result,,,,,,,,,,,,,}" >>"$samples"
  [[ $result == ok* ]] || echo "bench: $program $mode run $run: ${result%%,*}" >&2
}

start_load
echo "== $runs runs of ${programs[*]}, interleaved, on display $DISPLAY, $load_level busy loops beside" >&2
for run in $(seq "$runs"); do
  # Each round starts one program further on: a server that has just reset still holds in its
  # heap what the client before left there, so no program should always follow the same one.
  first=$(((run - 1) % ${#programs[@]}))
  for program in "${programs[@]:first}" "${programs[@]:0:first}"; do measure "$program" paint "$run"; done
  [[ $quick == 1 || $have_autorun == 0 ]] && continue
  measure autorun click "$run" "$medium/system/started"
  measure autorun wait "$run" "$slow/system/started"
done

if [[ $quick != 1 ]]; then
  echo "== watching the waiting windows for ${idle_seconds} s each" >&2
  for program in "${programs[@]}"; do
    [[ $program == autorun || $program == floor ]] && measure "$program" idle 1 "$idle_seconds"
  done
fi
load_note="load average $(cut -d' ' -f1-3 /proc/loadavg) at the end of the timed starts"
stop_load

# What does not depend on the machine or its load, from starts of their own: the instructions
# of a start (callgrind: the whole run, and up to the first image put), and how often the
# program waited for the server before its first image (strace; the median of five starts,
# since whether a reply is already there when it is wanted can vary by one).
counts=$out/counts.csv
echo "program,instructions,instructions_to_image,waits" >"$counts"
counted=(autorun floor)
[[ -n $other ]] && counted+=(other)
[[ $quick == 1 ]] && counted=()
for program in "${counted[@]}"; do
  [[ $program == autorun && $have_autorun == 0 ]] && continue
  echo "== counting $program's instructions and waits" >&2
  # shellcheck disable=SC2086  # the command is words on purpose
  "$bin/measure" paint -- valgrind --tool=callgrind --dump-before=XPutImage --dump-before=xcb_put_image \
    --callgrind-out-file="$work/callgrind.$program" ${command[$program]} >/dev/null 2>&1 || true
  instructions=$(bench/counts.py instructions "$work/callgrind.$program" 2>/dev/null || echo ,)
  waits=()
  for i in 1 2 3 4 5; do
    # shellcheck disable=SC2086
    "$bin/measure" paint -- strace -o "$work/strace.$program.$i" \
      -e trace=connect,writev,sendmsg,write,recvmsg,read,readv,poll,ppoll ${command[$program]} \
      >/dev/null 2>&1 || true
    waits+=("$(bench/counts.py waits "$work/strace.$program.$i")")
  done
  echo "$program,$instructions,$(IFS=' '; echo "${waits[*]}")" >>"$counts"
done

stripped() {  # size in bytes of a stripped copy
  strip -o "$work/stripped" "$1" && stat -c %s "$work/stripped"
}
sizes=(--size "floor=$(stripped "$bin/floor")")
[[ $have_autorun == 1 ]] && sizes+=(--size "autorun=$(stripped "$out/autorun")")
[[ -n $other ]] && sizes+=(--size "other=$(stripped "$other")")

note="$runs runs each, interleaved; Xvfb 1024x768x24, no window manager; $(nproc) cores,"
note+=" $load_level busy loops beside, $load_note; the server $([[ $server == kept ]] && echo "kept up between starts" || echo "reset between starts");"
note+=" transparent huge pages:"
note+=" $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo unknown);"
note+=" $(date -u +%Y-%m-%dT%H:%MZ)"
/usr/bin/python3 bench/report.py "$samples" "${sizes[@]}" --installer-ms "$installer_ms" \
  --counts "$counts" --note "$note" --load "$load_level" ${other:+--title "other=other build"}

#!/usr/bin/env bash
# Benchmarks the Windows launcher under Wine against a floor written for Win32 (floor_win32.c),
# measured from the X side exactly as bench/run.sh measures the Linux launcher (measure.c), in
# one run, interleaved, on a private Xvfb and a private Wine prefix. Runs the PE32 build where
# 32-bit Wine works, else the PE32+ (and says so). Raw samples go to build/bench-windows/.
#
# Usage: bench/run_windows.sh [RUNS]     RUNS starts of each program (default 15)
#   BENCH_LOAD  busy loops kept running beside the timed starts (default 0: quiet)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
out=build/bench-windows
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/run_windows.sh [RUNS]" >&2; exit 2; }
source bench/load.sh
scripts/deps.sh build bench windows
./build-windows.sh >/dev/null
source tests/windows/wine.sh

work=$(mktemp -d)
mkdir -p "$out"
export WINEPREFIX=$work/prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
xvfb=""
cleanup() {
  stop_load
  wineserver -k 2>/dev/null || true
  [[ -n $xvfb ]] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
echo "== making a Wine prefix" >&2
(unset DISPLAY && /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 && wineserver -w)
arch=$(runnable_arch build/windows)
echo "== measuring the $arch build: $(wine_name "$arch")" >&2

echo "== building the benchmark programs" >&2
bin=$out/programs
mkdir -p "$bin"
deps=build/windows/deps/$arch
"$arch-w64-mingw32-gcc-win32" -O2 -Wall -Wextra -Werror -mwindows -municode -static -s \
  -Ibench -I"$deps/include" -DBACKGROUND_JPG="\"$PWD/resources/background.jpg\"" \
  bench/floor_win32.c bench/background.c "$deps/lib/libjpeg.a" -o "$bin/floor.exe"
cc=(cc -O2 -Wall -Wextra -Wpedantic -Werror -Ibench -DBACKGROUND_JPG="\"$PWD/resources/background.jpg\"")
"${cc[@]}" bench/measure.c bench/background.c -lXtst -lXdamage -lXfixes -lX11 -ljpeg -o "$bin/measure"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.05
done
export DISPLAY=:$(cat "$work/display")

wine=$(wine_for "$arch")
declare -A command=([autorun]="build/windows/$arch/autorun.exe" [floor]="$bin/floor.exe")
# The Wine server and its desktop stay up for the whole run, as Windows itself does: what is
# measured is the program's own start, not Wine's.
wineserver -p
"$bin/measure" paint -- "$wine" "${command[floor]}" >/dev/null || true

samples=$out/samples.csv
echo "program,mode,run,status,paint_ms,cover_ms,cpu_ms,maxrss_kb,pending_ms,start_ms,wakeups_s" >"$samples"
start_load
echo "== $runs runs of autorun and floor, interleaved, on display $DISPLAY, $load_level busy loops beside" >&2
for run in $(seq "$runs"); do
  for program in autorun floor; do
    result=$("$bin/measure" paint -- "$wine" "${command[$program]}") || true
    echo "$program,paint,$run,${result:-fail:no result,,,,,,,}" >>"$samples"
    [[ $result == ok* ]] || echo "bench: $program run $run: ${result%%,*}" >&2
  done
done
load_note="load average $(cut -d' ' -f1-3 /proc/loadavg) at the end of the timed starts"
stop_load

sizes=(--size "autorun=$(stat -c %s "build/windows/i686/autorun.exe")"
       --size "floor=$(stat -c %s "$bin/floor.exe")")
note="Windows build under Wine $(/usr/lib/wine/wine64 --version | sed 's/wine-//'): $arch"
note+=" ($(wine_name "$arch")), $runs runs each, interleaved; Xvfb 1024x768x24, no window"
note+=" manager; $(nproc) cores, $load_level busy loops beside, $load_note;"
note+=" $(date -u +%Y-%m-%dT%H:%MZ). Sizes: autorun.exe i686 (the one that ships), floor.exe $arch."
/usr/bin/python3 bench/report.py "$samples" "${sizes[@]}" --note "$note" --title "floor=floor (Win32)" \
  --windows

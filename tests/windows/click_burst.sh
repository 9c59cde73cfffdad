#!/usr/bin/env bash
# Bursts of 8 clicks on Install, 10 ms apart, on the Windows launcher under Wine, one launcher
# after another (STRESS_BURSTS of them, 50 unless told): each burst starts the installer exactly
# once and ends with exit code 0. Best run beside other work: the machine's load is what the
# bursts are for.
source "$(dirname "$0")/lib.sh" "$@"

bursts=${STRESS_BURSTS:-50}
# Wine's trace of process starts tells, for a burst that started nothing, whether the launcher
# asked for the start (then the fault is below it) or never did (then it is ours).
export WINEDEBUG=-all,+process
start_x 1024x768
# Under a window manager, as a Windows desktop always has its shell: without one, Wine waits 2 s
# for each of the launcher's two windows to be withdrawn at its end, 4 of every 5 s of a burst.
start_wm
# One Wine server for the whole series, as one Windows session serves every launcher. Left to
# itself it ends 3 s after each launcher's last program, so a launcher may have to wait for a new
# server and its services; under load one start once showed no window, and not a line from Wine,
# within the kit's deadline.
wineserver -p
make_medium
wrong=()
for ((i = 1; i <= bursts; i++)); do
    rm -f "$MEDIUM/system/starts.txt" "$MEDIUM/system/ends.txt"
    launch_medium
    locate_form "$(wait_form)"
    point_at 190 370
    xdotool click --repeat 8 --delay 10 1
    expect_exit 0 "burst $i: exit code" >/dev/null
    # Counted once a start has been noted and every stand-in that noted one has ended, not after
    # a fixed pause: under load a stand-in's line can come after the launcher's end.
    within "$LIMIT" started_at_least 1 || true
    within "$LIMIT" ended_as_started || true
    started=$(starts)
    echo "burst $i: installer started $started times"
    if ((started != 1)); then
        wrong+=("burst $i: $started")
        echo "burst $i: Wine's trace names setup.exe $(grep -ci 'setup\.exe' "$WORK/app.err" || true)" \
            "times (none: the launcher never asked for it)"
    fi
done
((${#wrong[@]} == 0)) || fail "${#wrong[@]} of $bursts bursts did not start the installer once: ${wrong[*]}"
echo "ok: $bursts bursts each started the installer once and ended with exit code 0"

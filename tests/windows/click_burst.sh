#!/usr/bin/env bash
# Bursts of 8 clicks on Install, 10 ms apart, on the Windows launcher under Wine, one launcher
# after another (STRESS_BURSTS of them, 50 unless told): each burst starts the installer exactly
# once and ends with exit code 0. Best run beside other work: the machine's load is what the
# bursts are for.
source "$(dirname "$0")/lib.sh" "$@"

bursts=${STRESS_BURSTS:-50}
start_x 1024x768
make_medium
wrong=()
for ((i = 1; i <= bursts; i++)); do
    rm -f "$MEDIUM/system/starts.txt"
    launch_medium
    locate_form "$(wait_form)"
    xdotool mousemove $((FORM_X + 190)) $((FORM_Y + 370))
    sleep 0.2
    xdotool click --repeat 8 --delay 10 1
    expect_exit 0 "burst $i: exit code" >/dev/null
    # The stand-in has run by the time WinExec returns; a second start would show soon after.
    sleep 0.3
    started=$(starts)
    echo "burst $i: installer started $started times"
    ((started == 1)) || wrong+=("burst $i: $started")
done
((${#wrong[@]} == 0)) || fail "${#wrong[@]} of $bursts bursts did not start the installer once: ${wrong[*]}"
echo "ok: $bursts bursts each started the installer once and ended with exit code 0"

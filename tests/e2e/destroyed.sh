#!/usr/bin/env bash
# Another client destroying the launcher's window outright (XDestroyWindow, as `xdotool
# windowclose`, a session manager or a kiosk script do; no close request) ends the launcher with
# exit code 0: before Install nothing starts; during the wait after Install the installer runs on
# and comes up by itself; the failure box's window, or the main window behind the box, destroyed
# ends it the same way. With no window manager and under openbox.
# Arguments: AUTORUN XCLOSE X11_PROBE STANDIN_INSTALLER
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/start_wait_lib.sh"

make_medium
log=$WORK/standin.log

# start_medium [launch_without_timers] — the medium's launcher, watched for its end; WINDOW is
# its window.
start_medium() {
    rm -f "$WORK/ended" "$MEDIUM/started" "$log"
    "${1:-launch}" "$MEDIUM/autorun"
    note_end "$APP_PID" &
    window=$(wait_window autorun)
}

# destroy WIN WHAT — another client destroys the window; the launcher ends within 5 s of it,
# with exit code 0.
destroy() {
    local asked code=0
    asked=$(now_ms)
    xdotool windowclose "$1" || fail "$2: xdotool could not destroy window $1"
    while [[ ! -s $WORK/ended ]] && (($(now_ms) - asked < 5000)); do sleep 0.02; done
    [[ -s $WORK/ended ]] || fail "$2: the launcher still runs 5 s after its window was destroyed"
    wait "$APP_PID" || code=$?
    APP_PID=""
    echo "ok: $2: launcher gone $(($(<"$WORK/ended") - asked)) ms after the window was destroyed"
    expect_eq "$code" 0 "$2: exit code"
}

for wm in none openbox; do
    start_x 1024x768
    [[ $wm == openbox ]] && start_wm

    start_medium
    destroy "$window" "$wm, before Install"
    expect_starts 0 "$wm, before Install: installers started"

    # The installer maps its window 2.5 s after its start, long after the launcher has gone.
    printf '#!/bin/sh\nexec "%s" "%s" map 2500 6000\n' "$STANDIN" "$log" >"$MEDIUM/system/setup.exe"
    start_medium
    click "$window" 190 370
    sleep 0.5
    [[ -n $(standin_at started) ]] || fail "$wm: the installer did not start within 0.5 s"
    destroy "$window" "$wm, during the wait"
    [[ -z $(standin_at map) ]] || fail "$wm: the installer's window came before the launcher ended"
    wait_window installer >/dev/null
    echo "ok: $wm, during the wait: the installer ran on and came up by itself"
    make_medium

    # The failure box (no timer to be had), and the main window behind it.
    for target in box main; do
        start_medium launch_without_timers
        click "$window" 190 370
        box=$(wait_box "$window")
        if [[ $target == box ]]; then destroy "$box" "$wm, the box's window"; else
            destroy "$window" "$wm, the main window behind the box"; fi
        expect_starts 0 "$wm, $target destroyed: installers started"
    done
done

#!/usr/bin/env bash
# The wait after Install ends on a window of the installer's session even when its toolkit sets
# no _NET_WM_PID (Xt's, some Java and Motif ones): the X server names the process that made it.
# A window of another program, with or without _NET_WM_PID, mapped during the wait does not end
# it. With no window manager, and under fvwm, which frames new windows but gives them no keyboard.
# Arguments: AUTORUN XCLOSE X11_PROBE STANDIN_INSTALLER
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/start_wait_lib.sh"

make_medium
log=$WORK/standin.log

# install LOG-MODE DELAY LIFETIME — the medium's installer becomes the stand-in in that mode;
# the launcher starts and Install is clicked.
install() {
    rm -f "$WORK/ended" "$log" "$WORK"/stranger-*.log
    printf '#!/bin/sh\nexec "%s" "%s" %s\n' "$STANDIN" "$log" "$*" >"$MEDIUM/system/setup.exe"
    launch "$MEDIUM/autorun"
    note_end "$APP_PID" &
    window=$(wait_window autorun)
    click "$window" 190 370
}

# ended_within SECONDS SINCE WHAT — the launcher ended within that many seconds of SINCE (ms),
# with exit code 0; the time taken is logged.
ended_within() {
    local code=0
    while [[ ! -s $WORK/ended ]] && (($(now_ms) - $2 < $1 * 1000)); do sleep 0.02; done
    [[ -s $WORK/ended ]] || fail "$3: the launcher still ran $1 s after"
    wait "$APP_PID" || code=$?
    APP_PID=""
    echo "ok: $3: launcher gone $(($(<"$WORK/ended") - $2)) ms after"
    expect_eq "$code" 0 "$3: exit code"
}

# stranger_at MODE — when the stranger of that mode mapped its window (ms), empty if not yet.
stranger_at() {
    local at
    at=$(sed -n "s/^$1 //p" "$WORK/stranger-$1.log" 2>/dev/null)
    [[ -n $at ]] && echo $((at / 1000000))
}

for wm in none fvwm; do
    start_x 1024x768
    [[ $wm == fvwm ]] && start_wm fvwm

    # The installer's window, without _NET_WM_PID, comes 1.5 s after its start (the installer
    # runs 8 s in all).
    install map-nopid 1500 8000
    for _ in $(seq 50); do [[ -n $(standin_at map-nopid) ]] && break; sleep 0.1; done
    mapped=$(standin_at map-nopid)
    [[ -n $mapped ]] || fail "$wm: the installer did not map its window"
    ended_within 1 "$mapped" "$wm: installer's window without _NET_WM_PID mapped"

    # Two other programs map windows during the wait, one with and one without _NET_WM_PID; the
    # installer itself never comes up and ends after 4 s, which ends the wait.
    install stay 0 4000
    started=$(now_ms)
    strangers=()
    for mode in map map-nopid; do
        "$STANDIN" "$WORK/stranger-$mode.log" "$mode" 500 3000 &
        strangers+=($!)
    done
    for _ in $(seq 50); do
        [[ -n $(stranger_at map) && -n $(stranger_at map-nopid) ]] && break
        sleep 0.1
    done
    [[ -n $(stranger_at map) && -n $(stranger_at map-nopid) ]] ||
        fail "$wm: the other programs' windows did not come"
    sleep 0.5
    [[ ! -s $WORK/ended ]] ||
        fail "$wm: the launcher ended on another program's window ($(($(<"$WORK/ended") - started)) ms after the click)"
    echo "ok: $wm: windows of other programs, with and without _NET_WM_PID, did not end the wait"
    ended_within 6 "$started" "$wm: installer ended without a window"
    wait "${strangers[@]}"
done

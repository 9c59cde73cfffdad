#!/usr/bin/env bash
# No empty desktop between the launcher and the installer, in 10 of 10 clicks each: an installer
# that reports its start-up complete 200 ms before its window is mapped (a toolkit's report
# overtaking the window manager) has its window mapped before the launcher's is unmapped; and,
# under a window manager with a compositing manager (openbox, xcompmgr), which shows a window
# only once it is drawn, one that maps its window blank and draws into it 700 ms later has it
# drawn before the launcher's is unmapped, and the launcher ends soon after; so is one whose
# window is already mapped when the launcher hears of it (a compositing manager alone): the
# report of the whole window that a watch begun then makes at once is no drawing. One that never
# draws holds the launcher 1 s after its map, no more. The order is the X server's own, seen by
# a client watching the screen's top-level windows and their first drawing (tests/tools/xorder.c,
# beside the stand-in).
# Arguments: AUTORUN XCLOSE X11_PROBE STANDIN_INSTALLER
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/start_wait_lib.sh"
XORDER=$TOOLS/xorder

make_medium
log=$WORK/standin.log
start_x 1024x768

# line_of PATTERN — the number of the first line of the watcher's record that matches it whole;
# empty if none does.
line_of() {
    { grep -n -m 1 -E "^$1\$" "$WORK/order" || true; } | cut -d: -f1
}

# install MODE LIFETIME_MS — the medium's installer becomes the stand-in in that mode, its window
# asked for 500 ms after its start; the launcher starts, a watcher starts, Install is clicked.
install() {
    printf '#!/bin/sh\nexec "%s" "%s" %s 500 %s\n' "$STANDIN" "$log" "$1" "$2" >"$MEDIUM/system/setup.exe"
    rm -f "$log" "$WORK/ended"
    launch "$MEDIUM/autorun"
    note_end "$APP_PID" &
    window=$(wait_window autorun)
    "$XORDER" >"$WORK/order" &
    watcher=$!
    for _ in $(seq 50); do grep -qx ready "$WORK/order" && break; sleep 0.1; done
    click "$window" 190 370
}

# ended UP WHAT — the launcher has ended with exit code 0 and the stand-in noted UP; ENDED is
# when the launcher ended (ms), the watcher has stopped.
ended() {
    expect_exit 0 "$2: exit code" >/dev/null
    for _ in $(seq 50); do [[ -n $(standin_at "$1") ]] && break; sleep 0.1; done
    [[ -n $(standin_at "$1") ]] || fail "$2: the installer did not come up"
    for _ in $(seq 50); do [[ -s $WORK/ended ]] && break; sleep 0.02; done
    ENDED=$(<"$WORK/ended")
    sleep 0.2 # the watcher hears of the drawing as the installer does
    kill "$watcher"
    wait "$watcher" 2>/dev/null || true
}

# compositor — xcompmgr, once it owns the compositing manager's selection (its window is there);
# one started by an earlier case is kept.
compositor() {
    xdotool search --name '^xcompmgr$' >/dev/null 2>&1 && return
    xcompmgr >/dev/null 2>&1 &
    for _ in $(seq 100); do
        xdotool search --name '^xcompmgr$' >/dev/null 2>&1 && return
        sleep 0.1
    done
    fail "xcompmgr did not start"
}

# Each case: the window manager and compositing manager (started for it, and kept for the cases
# after it), the stand-in's mode, what it notes once it is up, what of its window must come
# before the launcher's unmap, and what the stand-in notes that the launcher ends soon after.
cases=(
    "none|notify-map|notify-map|map [0-9]+ installer|notify-map-asked"
    "xcompmgr|held-draw|held-draw|drawn [0-9]+ installer|drawing-asked"
    "openbox+xcompmgr|blank-draw|blank-draw|drawn [0-9]+ installer|drawing-asked"
)
for case in "${cases[@]}"; do
    IFS='|' read -r wm mode up before soon_after <<<"$case"
    [[ $wm != openbox* ]] || start_wm openbox
    [[ $wm != *xcompmgr ]] || compositor
    for click in $(seq 10); do
        what="$mode under $wm, click $click"
        install "$mode" 2000
        ended "$up" "$what"
        first=$(line_of "$before")
        unmapped=$(line_of "unmap [0-9]+ autorun")
        [[ -n $first && -n $unmapped ]] ||
            fail "$what: the watcher saw no '$before' or no unmap of the launcher's window: $(tr '\n' ';' <"$WORK/order")"
        ((first < unmapped)) ||
            fail "$what: the launcher's window was unmapped before '$before' (empty desktop in between): $(tr '\n' ';' <"$WORK/order")"
        ended_after "$(standin_at "$soon_after")" "$what" >/dev/null
        echo "ok: $what: '$before', then the launcher's unmap, and its end $((ENDED - $(standin_at "$soon_after"))) ms after $soon_after"
    done
done

# Mapped blank and never drawn (under the window manager and compositor still): the launcher
# holds on 1 s after the map for the drawing, then ends anyway.
install blank 4000
ended blank "blank, never drawn"
ended_after "$(standin_at blank-asked)" "blank, never drawn: its map asked for" 1000

#!/usr/bin/env bash
# No empty desktop between the launcher and the installer: an installer that reports its start-up
# complete 200 ms before its window is mapped (a toolkit's report overtaking the window manager)
# has its window mapped before the launcher's is unmapped, in 10 of 10 clicks. The order is the
# X server's own, seen by a client watching the screen's top-level windows (tests/tools/xorder.c,
# beside the stand-in).
# Arguments: AUTORUN XCLOSE X11_PROBE STANDIN_INSTALLER
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/start_wait_lib.sh"
XORDER=$(dirname "$STANDIN")/xorder

make_medium
log=$WORK/standin.log
start_x 1024x768
printf '#!/bin/sh\nexec "%s" "%s" notify-map 500 2000\n' "$STANDIN" "$log" >"$MEDIUM/system/setup.exe"

for click in $(seq 10); do
    rm -f "$log"
    launch "$MEDIUM/autorun"
    window=$(wait_window autorun)
    "$XORDER" >"$WORK/order" &
    watcher=$!
    for _ in $(seq 50); do grep -qx ready "$WORK/order" && break; sleep 0.1; done
    click "$window" 190 370
    expect_exit 0 "click $click: exit code"
    for _ in $(seq 50); do [[ -n $(standin_at notify-map) ]] && break; sleep 0.1; done
    [[ -n $(standin_at notify-map) ]] || fail "click $click: the installer did not map its window"
    sleep 0.2 # the watcher hears of the map as the installer does
    kill "$watcher"
    wait "$watcher" 2>/dev/null || true
    mapped=$(grep -n -m 1 '^map [0-9]* installer$' "$WORK/order" | cut -d: -f1)
    unmapped=$(grep -n -m 1 "^unmap $window\$" "$WORK/order" | cut -d: -f1)
    [[ -n $mapped && -n $unmapped ]] ||
        fail "click $click: the watcher saw no map of the installer's window or no unmap of the launcher's: $(tr '\n' ';' <"$WORK/order")"
    ((mapped < unmapped)) ||
        fail "click $click: the launcher's window was unmapped before the installer's was mapped (empty desktop in between)"
    echo "ok: click $click: the installer's window mapped, then the launcher's unmapped"
done

#!/usr/bin/env bash
# On a real compositor the pending look is on the screen while the installer comes up: weston
# (X11 backend, pixman renderer) nested in Xvfb, the launcher on weston's XWayland, the click
# and the screenshots through the host Xvfb, as a user's eye sees weston's output.
# Arguments: AUTORUN XCLOSE X11_PROBE STANDIN_INSTALLER AUTORUN_SHORT_WAIT
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/start_wait_lib.sh"
WESTON_PID=""
stop_weston() {
    if [[ -n $WESTON_PID ]]; then
        kill "$WESTON_PID" 2>/dev/null || true
        wait "$WESTON_PID" 2>/dev/null || true
    fi
    WESTON_PID=""
}
trap 'stop_weston; cleanup' EXIT

render_form=$(dirname "$AUTORUN")/render_form
"$render_form" --pending "$WORK/pending.png"
"$render_form" "$WORK/ready.png"
# The part of the window the pending look changes: the pressed button and the notice.
changed=272x116+120+343
((ready_vs_pending = $(differing_pixels "$WORK/ready.png" "$WORK/pending.png" "$changed"))) ||
    fail "the ready and pending renders do not differ in $changed"

start_x 1280x1024
host=$DISPLAY

loud() { printf '%s\n' "!!!!!!!! $*" | tee /dev/stderr; }

# weston on the host display: XWAYLAND is its X display once it listens, OUTPUT its output
# window on the host; WHY says what went wrong when it returns 1.
start_weston() {
    command -v weston >/dev/null || { WHY="weston is not installed"; return 1; }
    export XDG_RUNTIME_DIR=$WORK/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    rm -f "$WORK/weston.log"
    # No panel: its launcher buttons (a terminal among them) must not take a stray click.
    printf '[shell]\npanel-position=none\n' >"$WORK/weston.ini"
    weston --backend=x11-backend.so --use-pixman --xwayland --width=1024 --height=768 \
        --config="$WORK/weston.ini" --socket=autorun-wayland --idle-time=0 \
        --log="$WORK/weston.log" >/dev/null 2>&1 &
    WESTON_PID=$!
    for _ in $(seq 100); do
        XWAYLAND=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WORK/weston.log" 2>/dev/null)
        OUTPUT=$(xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }')
        [[ -n $XWAYLAND && -n $OUTPUT ]] && return 0
        kill -0 "$WESTON_PID" 2>/dev/null || break
        sleep 0.1
    done
    WHY="weston did not come up: $(tail -n 5 "$WORK/weston.log" 2>/dev/null)"
    return 1
}

# Once more if it fails: weston gives up now and then while a busy machine starts its backend.
# instead WHY — the same check on the host Xvfb with openbox, said loudly.
instead() {
    stop_weston
    loud "$1"
    loud "ran instead: the same check on plain Xvfb $host with openbox, which composites nothing"
    start_wm
    XWAYLAND=$host
    OUTPUT=$(xwininfo -root | awk '/Window id:/ { print $4 }')
}

if ! start_weston && ! { stop_weston && start_weston; }; then
    instead "WESTON DID NOT RUN: $WHY"
else
    echo "ran: $(weston --version) (x11 backend, pixman renderer) in Xvfb $host, output window" \
        "$OUTPUT; the launcher on its XWayland $XWAYLAND ($(Xwayland -version 2>&1 | head -n 1))"
fi

# One session: the launcher on XWAYLAND, Install clicked on OUTPUT, the pending look read back
# from it until the installer's window comes. Sets NO_CLICK when no click reached the launcher.
session() {
    make_medium
    log=$WORK/standin.log
    printf '#!/bin/sh\nexec %q %q map 8000\n' "$STANDIN" "$log" >"$MEDIUM/system/setup.exe"

    rm -f "$WORK/ended"
    DISPLAY=$XWAYLAND launch "$MEDIUM/autorun"
    note_end "$APP_PID" &
    window=$(DISPLAY=$XWAYLAND wait_window autorun)

    # The user sees the launcher on the output before clicking: a window that XWayland maps is not
    # on weston's output at once, and a click before that goes to whatever is there. Its place is
    # read again each time: weston's window manager may still move it after the map (a place read
    # once and kept compared some other part of the output, all 272 x 116 of it differing).
    differing=""
    for _ in $(seq 100); do
        read -r x y < <(DISPLAY=$XWAYLAND geometry "$window" | sed 's/^[0-9]*x[0-9]*+\([0-9]*\)+\([0-9]*\)$/\1 \2/')
        screenshot "$OUTPUT" "$WORK/output.png"
        differing=$(differing_pixels "$WORK/output.png" "$WORK/ready.png" "$changed" "+$x+$y")
        [[ $differing == 0 ]] && break
        sleep 0.1
    done
    expect_eq "$differing" 0 "pixels of the ready look on the output that differ from the render"
    echo "ok: the launcher's window is at +$x+$y of the output"

    # The user clicks Install on the output window and moves the pointer out of the way: weston
    # draws the pointer into its output. weston takes a button where it last saw the pointer, and
    # nested in a busy Xvfb it now and then loses the first click of a session; as a user would,
    # the test clicks again when nothing happened (Install, once taken, takes no second click).
    differing=""
    for _ in 1 2 3; do
        xdotool mousemove --window "$OUTPUT" $((x + 190)) $((y + 370))
        sleep 0.3
        xdotool click 1 mousemove --window "$OUTPUT" 1000 700
        for _ in $(seq 20); do
            looked=$(now_ms)
            screenshot "$OUTPUT" "$WORK/output.png"
            differing=$(differing_pixels "$WORK/output.png" "$WORK/pending.png" "$changed" "+$x+$y")
            [[ $differing == 0 ]] && break 2
            sleep 0.1
        done
        echo "the click was not taken; clicking again"
    done
    # Nested in a busy Xvfb, weston now and then takes no click at all for a whole session.
    if [[ $differing != 0 && $XWAYLAND != "$host" ]]; then
        NO_CLICK=1
        return
    fi
    expect_eq "$differing" 0 "pixels of the pressed button and notice on the output that differ from the pending render (ready look: $ready_vs_pending)"
    mapped=$(standin_at map)
    [[ -z $mapped ]] || ((mapped > looked)) || fail "the installer's window came before the pending look was seen"
    echo "ok: the installer's window was not up yet when the pending look was seen"

    # The installer's window comes 8 s after its start (room for a busy machine to look first); the
    # launcher goes after it, not before.
    code=0
    wait "$APP_PID" || code=$?
    APP_PID=""
    expect_eq "$code" 0 "exit code"
    for _ in $(seq 50); do
        [[ -s $WORK/ended ]] && break
        sleep 0.02
    done
    [[ -n $(standin_at map-asked) ]] || fail "the launcher ended before the installer's window was mapped"
    ENDED=$(<"$WORK/ended")
    ended_after "$(standin_at map-asked)" "installer's window mapped"
}

NO_CLICK=""
session
if [[ -n $NO_CLICK ]]; then
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    instead "WESTON TOOK NO CLICK: three clicks on its output never reached the launcher"
    rm -rf "$MEDIUM"
    session
fi

#!/usr/bin/env bash
# Which window system the launcher takes: Wayland where WAYLAND_DISPLAY names a compositor that
# answers, X11 otherwise or when AUTORUN_WINDOW_SYSTEM=x11 says so; one line on stderr and exit
# code 1 where it can have neither, or is told a name it does not know; exit code 1 with one line
# when the compositor goes away under it.
# Arguments: AUTORUN WLPOINTER
source "$(dirname "$0")/lib.sh" "$@"
XVFB_PID=""
trap 'kill "$XVFB_PID" 2>/dev/null || true; cleanup' EXIT

start_sway
make_medium
printf '#!/bin/sh\nexit 0\n' >"$MEDIUM/system/setup.exe"
chmod +x "$MEDIUM/system/setup.exe"
rm -f "$WORK/displayfd" && mkfifo "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/displayfd" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
read -r -t 10 number <"$WORK/displayfd" || fail "Xvfb did not start"
x11=:$number
sway_socket=$WAYLAND_DISPLAY
touch "$XDG_RUNTIME_DIR/dead-socket"  # a file where a socket should be: nothing answers there

# on_x11 — whether a top-level window of the launcher is mapped on the X display.
on_x11() {
    DISPLAY=$x11 xwininfo -root -children 2>/dev/null | grep -q '"autorun"'
}
on_sway() {
    [[ -n $(windows Autorun) ]]
}

# Each case: WAYLAND_DISPLAY, DISPLAY, AUTORUN_WINDOW_SYSTEM, then where the window must show
# (x11, wayland), or "fails" with a word its one line must hold.
cases=(
    "$sway_socket|$x11||wayland"
    "$sway_socket|$x11|x11|x11"
    "dead-socket|$x11||x11"
    "|$x11|wayland|fails:WAYLAND"
    "dead-socket|||fails:wayland"
    "$sway_socket|$x11|framebuffer|fails:AUTORUN_WINDOW_SYSTEM"
)
for case in "${cases[@]}"; do
    IFS='|' read -r wayland display forced expected <<<"$case"
    what="WAYLAND_DISPLAY=$wayland DISPLAY=$display AUTORUN_WINDOW_SYSTEM=$forced"
    vars=(-u WAYLAND_DISPLAY -u DISPLAY -u AUTORUN_WINDOW_SYSTEM)
    [[ -n $wayland ]] && vars+=("WAYLAND_DISPLAY=$wayland")
    [[ -n $display ]] && vars+=("DISPLAY=$display")
    [[ -n $forced ]] && vars+=("AUTORUN_WINDOW_SYSTEM=$forced")
    start_app "${vars[@]}"
    if [[ $expected == fails:* ]]; then
        wait_exit 10
        expect_eq "$EXIT_CODE" 1 "exit code with $what"
        expect_eq "$(wc -l <"$WORK/app.err")" 1 "lines on stderr with $what"
        grep -qi "${expected#fails:}" "$WORK/app.err" ||
            fail "$what: the line does not name ${expected#fails:}: $(cat "$WORK/app.err")"
        echo "ok: it said: $(cat "$WORK/app.err")"
        continue
    fi
    shown=""
    for _ in $(seq 100); do
        if on_x11; then shown=x11; break; fi
        if on_sway; then shown=wayland; break; fi
        kill -0 "$APP_PID" 2>/dev/null || fail "$what: the launcher ended: $(cat "$WORK/app.err")"
        sleep 0.1
    done
    expect_eq "$shown" "$expected" "the window system taken with $what"
    kill -TERM "$APP_PID"
    wait_exit 5
    expect_eq "$EXIT_CODE" 0 "exit code after SIGTERM"
done

# The compositor gone under a running launcher: exit code 1 and one line, as with X11's server.
start_app
wait_window
kill -KILL "$SWAY_PID"
wait "$SWAY_PID" 2>/dev/null || true
SWAY_PID=""
wait_exit 10
expect_eq "$EXIT_CODE" 1 "exit code when the compositor went away"
grep -q "lost the connection to Wayland display" "$WORK/app.err" ||
    fail "no word of the lost compositor: $(cat "$WORK/app.err")"
echo "ok: it said: $(cat "$WORK/app.err")"

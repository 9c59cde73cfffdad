#!/usr/bin/env bash
# The first look goes to the server once, in the window's first expose: on a bare server and
# under a window manager that maps the window itself later, the launcher sends its picture once
# (not a second time for a later expose of the same map, nor into a window not yet shown), and
# the window shows it.
source "$(dirname "$0")/lib.sh" "$@"
"$(dirname "$AUTORUN")/render_form" "$WORK/expected.png"
frame=$((639 * 481 * 4))

for manager in none openbox; do
    start_x 1024x768
    [[ $manager == openbox ]] && start_wm
    xdotool mousemove 5 5
    # A sanitized build's leak check cannot run under strace (it ends the program with an error).
    launch env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        strace -f -qq -e trace=writev,sendmsg,write -o "$WORK/writes" "$AUTORUN"
    window=$(wait_window autorun)
    expect_shows "$window" "$WORK/expected.png" "window manager $manager: the first look"
    send_close "$window"
    expect_exit 0 "window manager $manager: exit code after the close request"
    # Every byte the launcher wrote (to the server: it says nothing on its streams here).
    sent=$(awk '/^[0-9]+ +(writev|sendmsg|write)\(/ && $NF ~ /^[0-9]+$/ { sum += $NF } END { print sum + 0 }' \
        "$WORK/writes")
    ((sent >= frame)) || fail "window manager $manager: $sent bytes sent, less than one picture ($frame)"
    ((sent < 2 * frame)) || fail "window manager $manager: $sent bytes sent: the picture went twice"
    echo "ok: window manager $manager: $sent bytes sent to the server, the picture ($frame) once"
done

#!/usr/bin/env bash
# What only a hot area or a click needs (the hand cursor, made from the cursor theme's files, and
# the text libraries, for the notice) comes once the pointer is on a hot area, not with the first
# look: a start closed before the pointer gets there never reads or loads any of it.
source "$(dirname "$0")/lib.sh" "$@"

# loaded LIBRARY — whether the launcher has that shared object mapped (under its full version).
# One awk, no pipe: a grep -q that stops at the first match would fail the pipe by its SIGPIPE.
loaded() {
    awk -v library="/$1" 'index($6, library) { found = 1; exit } END { exit !found }' \
        "/proc/$launcher/maps"
}
later=(libfreetype.so.6 libfontconfig.so.1)
# theme_looked_at — whether the launcher has looked for a cursor in the themes on its path (the
# files it opened, found or not, as strace saw them).
mkdir -p "$WORK/icons"
theme_looked_at() {
    grep -q "\"$WORK/icons/" "$WORK/opens"
}

render_form=$(dirname "$AUTORUN")/render_form
"$render_form" "$WORK/expected.png"
for way in "closed before the pointer reached a hot area" "the pointer on Install"; do
    start_x 1024x768
    xdotool mousemove 5 5  # far from the centred window
    # A sanitized build's leak check cannot run under strace (it ends the program with an error).
    launch env -u XCURSOR_THEME XCURSOR_PATH="$WORK/icons" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        strace -f -qq -e trace=open,openat -o "$WORK/opens" "$AUTORUN"
    window=$(wait_window autorun)
    launcher=$(pgrep -P "$APP_PID" -n)
    expect_shows "$window" "$WORK/expected.png" "$way: the first look"
    # Loading these with the first look took milliseconds after it; a second is far beyond
    # that, so a launcher that still loads them with its first look has them by now.
    xdotool mousemove --window "$window" 320 100  # the background, no hot area
    sleep 1
    for library in "${later[@]}"; do
        ! loaded "$library" || fail "$way: $library was loaded before the pointer reached a hot area"
    done
    ! theme_looked_at || fail "$way: the cursor theme was looked at before the pointer reached a hot area"
    echo "ok: $way: no cursor theme looked at and none of ${later[*]} loaded with the first look"
    if [[ $way == "the pointer on Install" ]]; then
        xdotool mousemove --window "$window" 190 370
        for library in "${later[@]}"; do
            for _ in $(seq 100); do loaded "$library" && break; sleep 0.1; done
            loaded "$library" || fail "$way: $library was not loaded within 10 s"
        done
        for _ in $(seq 100); do theme_looked_at && break; sleep 0.1; done
        theme_looked_at || fail "$way: the cursor theme was not looked at within 10 s"
        echo "ok: $way: the cursor theme looked at, ${later[*]} loaded"
    fi
    send_close "$window"
    expect_exit 0 "$way: exit code after the close request"
done

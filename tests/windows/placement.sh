#!/usr/bin/env bash
# The window under Wine: 639 x 481, borderless, placed by the integer centring rule on screens
# larger and smaller than itself; its text stays Form1 while the taskbar entry (the application
# window that owns it) carries the title and MAINICON; and its first frame is, pixel for pixel,
# the off-screen render of the same window. On a screen of two monitors it is centred on the
# primary one.
source "$(dirname "$0")/lib.sh" "$@"

# entry_named — entry is the X window named as the taskbar entry, once there is one.
entry_named() {
    entry=$(xdotool search --name '^autorun$' 2>/dev/null | head -n 1)
    [[ -n $entry ]]
}

form_in_front() {
    FORM=$(probe windows | grep '^form' || true)
    [[ $(field foreground "$FORM") == 1 ]]
}

"$RENDER_FORM" "$WORK/expected.png"
for screen in 1024x768 600x400; do
    start_x "$screen"
    width=${screen%x*} height=${screen#*x}
    launch "$WINE" "$BUILD/autorun.exe"
    out=$(wait_form)
    locate_form "$out"
    application=$(grep '^application' <<<"$out")
    x=$(((width - 639) / 2)) y=$(((height - 481) / 2))
    expect_eq "$(field rect "$FORM")" "$x,$y,639,481" "window place and size on a $screen screen"
    expect_eq "$(field client "$FORM")" 639x481 "client area on a $screen screen"
    # Wine 8 gives the X window the whole window; Wine 10 only its part on the screen.
    whole=$(printf '639x481%+d%+d' "$x" "$y")
    left=$((x > 0 ? x : 0)) top=$((y > 0 ? y : 0))
    right=$((x + 639 < width ? x + 639 : width)) bottom=$((y + 481 < height ? y + 481 : height))
    on_screen=$(printf '%dx%d%+d%+d' $((right - left)) $((bottom - top)) "$left" "$top")
    shown=$(geometry "$(wait_window Form1)")
    [[ $shown == "$whole" || $shown == "$on_screen" ]] ||
        fail "the X window on $screen: expected '$whole' (or its part on the screen, '$on_screen'), got '$shown'"
    echo "ok: the X window on $screen: $shown"
    expect_eq "$(field text "$FORM")" Form1 "the window's text"
    expect_eq "$(field text "$application")" autorun "the taskbar entry's title"
    # What a taskbar reads: the owned window stays off it, the entry has the title and icon.
    # Wine 8 marks the owned window to be skipped; Wine 10 makes it a dialog transient for the
    # entry, which taskbars leave out as well.
    within "$LIMIT" entry_named || fail "no X window is named autorun"
    form=$(wait_window Form1)
    state=$(property "$form" _NET_WM_STATE)
    transient=$(property "$form" WM_TRANSIENT_FOR)
    [[ $state == *_NET_WM_STATE_SKIP_TASKBAR* ||
        $transient == "window id # $(printf '0x%x' "$entry")" ]] ||
        fail "the window has a taskbar entry of its own: _NET_WM_STATE $state, WM_TRANSIENT_FOR $transient"
    echo "ok: the window stays off the taskbar (_NET_WM_STATE $state, WM_TRANSIENT_FOR $transient)"
    expect_eq "$(property "$entry" _NET_WM_NAME)" '"autorun"' "the taskbar entry's name"
    expect_eq "$(icon_size "$entry")" 32x32 "the taskbar entry's icon size"
    # Wine makes it the foreground window once the X server has given it the keyboard.
    within "$LIMIT" form_in_front || true
    expect_eq "$(field foreground "$FORM")" 1 "the window is in front"
    if [[ $screen == 1024x768 ]]; then
        expect_form_shows "$WORK/expected.png" "pixels of the first frame that differ from the render"
    fi
    close_request
    expect_exit 0 "exit code after a close request"
done

# Two monitors: Wine reads them through Xinerama (told not to use RandR, where Xvfb has one
# output and so one monitor), which Xvfb builds from RandR's monitors, and takes the first for
# the primary, at Windows' (0,0). The window is centred on it, whether it lies right or left of
# the other; centred on the whole virtual screen it would stand at X 592. Where Wine puts it on
# the X screen is Wine's: Wine 8 at the primary's place there, Wine 10 (through Xinerama) at
# Windows' own coordinates, so the primary on the right stands at X 192 there.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f \
    >/dev/null 2>&1 || fail "the prefix could not be told to read monitors through Xinerama"
while read -r expected windows_place monitors; do
    start_x 1824x768
    set_monitors $monitors
    launch "$WINE" "$BUILD/autorun.exe"
    locate_form "$(wait_form)"
    expect_eq "$(field rect "$FORM")" "$windows_place" "window place and size in Windows' coordinates ($monitors)"
    IFS=, read -r wx wy ww wh <<<"$windows_place"
    at_windows_place=$(printf '%dx%d%+d%+d' "$ww" "$wh" "$wx" "$wy")
    shown=$(geometry "$(wait_window Form1)")
    [[ $shown == "$expected" || $shown == "$at_windows_place" ]] ||
        fail "the X window ($monitors): expected '$expected' (or '$at_windows_place' under Wine 10), got '$shown'"
    echo "ok: the X window ($monitors): $shown"
    close_request
    expect_exit 0 "exit code after a close request ($monitors)"
done <<'CASES'
639x481+992+143  192,143,639,481  RIGHT,1024/271x768/203+800+0,screen LEFT,800/211x600/158+0+0,none
639x481+80+59    80,59,639,481    LEFT,800/211x600/158+0+0,screen RIGHT,1024/271x768/203+800+0,none
CASES

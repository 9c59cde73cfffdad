#!/usr/bin/env bash
# On any screen the window keeps its 639 x 481 and is centred, the offsets halved and truncated
# toward zero when the screen is smaller than the window; it has no border of its own. On a
# screen of two monitors (RandR's, which xrandr defines) it is centred on the primary one, on
# the right or on the left of the other; across the whole screen it would stand at X 592.
source "$(dirname "$0")/lib.sh" "$@"

# Each case: the screen, where the window stands, and the monitors (name,geometry,output ...).
# Where none is marked primary the first defined is the primary one, as Xinerama's first head
# is; a name starting with * marks it (the server then lists it first: tests/MonitorsTest.cpp
# has the primary further down the list).
while read -r screen expected monitors; do
    start_x "$screen"
    set_monitors $monitors
    launch
    window=$(wait_window autorun)
    expect_eq "$(geometry "$window")" "$expected" "window on a $screen screen${monitors:+ ($monitors)}"
    expect_eq "$(border_width "$window")" 0 "border on a $screen screen"
done <<'CASES'
1024x768  639x481+192+143
800x600   639x481+80+59
640x480   639x481+0+0
600x400   639x481-19-40
1824x768  639x481+992+143  RIGHT,1024/271x768/203+800+0,screen LEFT,800/211x600/158+0+0,none
1824x768  639x481+80+59    LEFT,800/211x600/158+0+0,screen RIGHT,1024/271x768/203+800+0,none
1824x768  639x481+992+143  LEFT,800/211x600/158+0+0,screen *RIGHT,1024/271x768/203+800+0,none
CASES

#!/usr/bin/env bash
# A screen whose default visual is not true colour: the launcher shows its window through a
# true-colour visual of the screen, pixel for pixel as rendered off screen, opaque, and works as
# usual.
source "$(dirname "$0")/lib.sh" "$@"
XALPHA=$(dirname "$PROBE")/xalpha

render_form=$(dirname "$AUTORUN")/render_form
"$render_form" "$WORK/expected.png"

# A 24-bit screen whose default visual is DirectColor (a colour map per channel). Its deepest
# true-colour visual is a 32-bit one with an alpha channel, which a compositing manager would
# blend: the launcher takes a 24-bit one, and no pixel it puts is translucent.
start_x 1024x768 24 -cc 5
expect_eq "$(xdpyinfo | awk '/default visual id/ { id = $NF } $1 == "visual" && $3 == id { v = 1 } v && /class:/ { print $2; exit }')" \
    DirectColor "default visual of the screen"
[[ $(xdpyinfo) =~ depth:\ +32\ planes ]] || fail "the DirectColor screen offers no 32-bit visual"
launch
window=$(wait_window autorun)
expect_shows "$window" "$WORK/expected.png" "pixels that differ from the render on a DirectColor screen"
expect_eq "$("$XALPHA" "$window")" "depth 24 alpha 0 translucent 0 of 307359" \
    "the window's depth, alpha bits and translucent pixels, read back on a DirectColor screen"
click "$window" 440 370
expect_exit 0 "exit code after Exit on a DirectColor screen"

# An 8-bit screen (PseudoColor by default) has an 8-bit true-colour visual too: fewer colours,
# same window.
start_x 1024x768 8
launch
window=$(wait_window autorun)
expect_eq "$(geometry "$window")" 639x481+192+143 "window on an 8-bit screen"
expect_eq "$(xwininfo -id "$window" | awk '/Visual Class/ { print $NF }')" TrueColor "visual of the window on an 8-bit screen"
click "$window" 440 370
expect_exit 0 "exit code after Exit on an 8-bit screen"

#!/usr/bin/env bash
# A screen whose default visual is not true colour: the launcher shows its window through a
# true-colour visual of the screen, pixel for pixel as rendered off screen, and works as usual.
source "$(dirname "$0")/lib.sh" "$@"

render_form=$(dirname "$AUTORUN")/render_form
"$render_form" "$WORK/expected.png"

# A 24-bit screen whose default visual is DirectColor (a colour map per channel).
start_x 1024x768 24 -cc 5
expect_eq "$(xdpyinfo | awk '/default visual id/ { id = $NF } $1 == "visual" && $3 == id { v = 1 } v && /class:/ { print $2; exit }')" \
    DirectColor "default visual of the screen"
launch
window=$(wait_window autorun)
expect_shows "$window" "$WORK/expected.png" "pixels that differ from the render on a DirectColor screen"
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

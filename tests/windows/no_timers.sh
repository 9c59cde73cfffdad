#!/usr/bin/env bash
# When Windows has no timer to give, Install leaves the window in its pending look behind the
# default report: a message box captioned with the title, the message with its full stop. Once
# it is dismissed, Exit still works, nothing was started, and the exit code is 0.
source "$(dirname "$0")/lib.sh" "$@"

"$RENDER_FORM" --pending "$WORK/pending.png"
start_x 1024x768
make_medium
# Named as the launcher, so that its title is the launcher's.
cp "$BUILD/tests/windows/no_timers.exe" "$MEDIUM/autorun.exe"
launch_medium
locate_form "$(wait_form)"
click_at 190 370
box=$(wait_message_box)
expect_eq "$(sed -n 's/^caption=//p' <<<"$box")" autorun "the box's caption"
expect_eq "$(sed -n 's/^text=//p' <<<"$box")" "Not enough timers available." "the box's text"
# Below the box, above the notice: the pressed button is shown, as the render's pending look.
pending_under_box() {
    shot "$WORK/shown.png"
    differing=$(differing_pixels "$WORK/shown.png" "$WORK/pending.png" 639x95+0+340)
    [[ $differing == 0 ]]
}
within "$LIMIT" pending_under_box || true
expect_eq "$differing" 0 "pixels of the pending look under the box that differ from the render"
probe ok
within "$LIMIT" eval '! box_up' || fail "the box is still up after OK: $BOX"
click_at 440 370
expect_exit 0 "exit code after Exit"
expect_starts 0 "installer starts"

#!/usr/bin/env bash
# Started with a show command in STARTUPINFO (by winprobe, as Explorer or a shortcut would):
# 3 maximises the window over the screen, 7 shows only the taskbar entry, minimised and not
# activated; either way a close request ends it with 0.
source "$(dirname "$0")/lib.sh" "$@"

start_x 1024x768
launcher=$(winepath_of "$BUILD/autorun.exe")

# shown_as EXPECTED — the launcher's two windows are as expected; got says how they are.
shown_as() {
    local out form application
    out=$(probe windows || true)
    form=$(grep '^form' <<<"$out") application=$(grep '^application' <<<"$out")
    got="form visible=$(field visible "$form") zoomed=$(field zoomed "$form")"
    got+=" client=$(field client "$form") foreground=$(field foreground "$form")"
    got+=" entry iconic=$(field iconic "$application")"
    [[ $got == "$1" ]]
}
while IFS='|' read -r show expected; do
    launch /usr/lib/wine/wine64 "$PROBE_EXE" start "$show" "$launcher"
    within "$LIMIT" shown_as "$expected" || true
    expect_eq "$got" "$expected" "show command $show"
    close_request
    expect_exit 0 "exit code after show command $show"
done <<'CASES'
3|form visible=1 zoomed=1 client=1024x768 foreground=1 entry iconic=0
7|form visible=0 zoomed=0 client=639x481 foreground=0 entry iconic=1
CASES

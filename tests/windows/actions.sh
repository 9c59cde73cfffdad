#!/usr/bin/env bash
# The ways to end under Wine, each with the medium's stand-in installer beside the launcher: a
# burst of clicks on Install starts it once; Exit, a close request, Alt+F4 and the end of the
# session start nothing. Every way ends with exit code 0. The end of the session is sent (not
# posted) to one of the launcher's two windows, the last message it gets: nothing else wakes it.
source "$(dirname "$0")/lib.sh" "$@"

start_x 1024x768
make_medium
while IFS='|' read -r way starts; do
    rm -f "$MEDIUM/system/starts.txt"
    launch_medium
    locate_form "$(wait_form)"
    case $way in
        "burst of clicks on Install") click_at 190 370 6 ;;
        Exit) click_at 440 370 ;;
        "close request") close_request ;;
        "end of session to the window") probe endsession form ;;
        "end of session to the taskbar entry") probe endsession application ;;
        Alt+F4) point_at 300 200 && xdotool key alt+F4 ;;
    esac
    expect_exit 0 "exit code after $way"
    expect_starts "$starts" "installer starts after $way"
done <<'CASES'
burst of clicks on Install|1
Exit|0
close request|0
end of session to the window|0
end of session to the taskbar entry|0
Alt+F4|0
CASES

#!/usr/bin/env bash
# After Install the launcher keeps its pending look until the installer is up, then ends: a
# table of stand-in installers that come up in each way the launcher watches for, under openbox.
# Arguments: AUTORUN XCLOSE X11_PROBE STANDIN_INSTALLER AUTORUN_SHORT_WAIT
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/start_wait_lib.sh"
SHORT_WAIT=$(realpath "${5:?the short-wait launcher is the fifth argument}")

"$(dirname "$AUTORUN")/render_form" --pending "$WORK/pending.png"
start_x 1024x768
start_wm


# setup_script BODY — the medium's system/setup.exe becomes a shell script with that body; the
# stand-in writes what it did to $WORK/standin.log.
setup_script() {
    rm -f "$WORK/standin.log"
    printf '#!/bin/sh\n%s\n' "$1" >"$MEDIUM/system/setup.exe"
    chmod +x "$MEDIUM/system/setup.exe"
}

# click_install [LAUNCHER] — starts the medium's launcher (or another copy beside it), clicks
# Install; CLICKED is when (ms, just before the click).
click_install() {
    rm -f "$WORK/ended"
    launch "${1:-$MEDIUM/autorun}"
    note_end "$APP_PID" &
    window=$(wait_window autorun)
    CLICKED=$(now_ms)
    click "$window" 190 370
}

# wait_end LIMIT_MS — waits for the launcher to end (at most LIMIT_MS after the click); ENDED is
# when (ms), CODE its exit code.
wait_end() {
    local watchdog
    (sleep "$(($1 / 1000 + 1))" && kill "$APP_PID" 2>/dev/null) &
    watchdog=$!
    CODE=0
    wait "$APP_PID" || CODE=$?
    for _ in $(seq 50); do
        [[ -s $WORK/ended ]] && break
        sleep 0.02
    done
    ENDED=$(<"$WORK/ended")
    kill "$watchdog" 2>/dev/null || true
    wait "$watchdog" 2>/dev/null || true
    APP_PID=""
    ((ENDED - CLICKED <= $1)) || fail "the launcher still ran $(($1 / 1000 + 1)) s after the click"
}

make_medium
# The test-only launcher with the short limit, named autorun too, beside the same installer.
mkdir "$WORK/short" && ln -s "$MEDIUM/system" "$WORK/short/system"
cp "$SHORT_WAIT" "$WORK/short/autorun"
log=$WORK/standin.log

# The installer's window comes 1.5 s after its start: meanwhile the window keeps its pending
# look; the launcher ends after the mapping, soon (well before the installer itself ends).
setup_script "exec '$STANDIN' '$log' map 1500"
click_install
sleep 0.3
looked=$(now_ms)
expect_shows "$window" "$WORK/pending.png" "pending look while the installer comes up"
mapped=$(standin_at map)
[[ -z $mapped ]] || ((mapped > looked)) ||
    fail "the installer's window came before the pending look was checked"
wait_end 5000
expect_eq "$CODE" 0 "exit code once the installer's window is up"
[[ -n $(standin_at map) ]] || fail "the launcher ended, but the installer never mapped its window" \
    "($(standin_story))"
ended_after "$(standin_at map-asked)" "installer's window mapped"

# Clicks during the wait (Install again, the top row of its area, Exit) start nothing and end
# nothing: the launcher waits on for the installer, started once.
setup_script "exec '$STANDIN' '$log' map 4000"
click_install
click "$window" 190 370
click "$window" 190 344
click "$window" 440 370
sleep 0.3
[[ -z $(standin_at map) ]] || fail "the installer's window came before the clicks were done"
kill -0 "$APP_PID" 2>/dev/null || fail "a click during the wait ended the launcher"
echo "ok: clicks during the wait did not end the launcher"
expect_shows "$window" "$WORK/pending.png" "pending look after clicks during the wait"
wait_end 8000
expect_eq "$CODE" 0 "clicks during the wait: exit code"
ended_after "$(standin_at map-asked)" "clicks during the wait, then the installer's window mapped"
expect_eq "$(grep -c started "$log")" 1 "installers started by Install and three clicks"

# Each other way of coming up: what setup.exe does, and what the stand-in notes when it is up
# (none: the click) — the launcher ends after that, within a deadline. A report without a window
# holds the pending look 1 s for a window that never comes: the launcher ends no earlier.
cases=(
    "a descendant maps the window|'$STANDIN' '$log' map 1000 & sleep 0.2|map|0"
    "reports its start-up complete, no window|exec '$STANDIN' '$log' notify 1000|notify|950"
    "exits at once, no window|exit 0||0"
)
for case in "${cases[@]}"; do
    IFS='|' read -r what body up held <<<"$case"
    setup_script "${body//\\&/&}"
    click_install
    wait_end 8000
    expect_eq "$CODE" 0 "$what: exit code"
    if [[ -n $up ]]; then
        [[ -n $(standin_at "$up") ]] || fail "$what: the launcher ended before the installer was up"
        ended_after "$(standin_at "$up-asked")" "$what" $held 4
    else
        ended_after "$CLICKED" "$what: the click"
    fi
done

# The keyboard going to another program's window ends the wait too (a Wayland-native installer
# window shows itself to X clients no other way), 1 s later, as no window of the installer's
# session has come: the installer here never comes up, and after 1 s a window of a stranger, not
# of the installer's session, takes the keyboard.
setup_script "exec '$STANDIN' '$log' stay 0 6000"
click_install
"$STANDIN" "$WORK/stranger.log" map 1000 2000 &
stranger=$!
wait_end 5000
expect_eq "$CODE" 0 "keyboard to a stranger: exit code"
at=$(grep '^map-asked ' "$WORK/stranger.log" | cut -d' ' -f2) || fail "the stranger's window did not come"
ended_after "$((at / 1000000))" "keyboard to a stranger's window" 950 4
kill "$(pgrep -f "$STANDIN .* stay")" "$stranger" 2>/dev/null || true
wait "$stranger" 2>/dev/null || true

# One that never comes up: the launcher ends at its time limit (1.5 s in the test-only copy;
# the shipped one waits 30 s), with the installer still running.
setup_script "exec '$STANDIN' '$log' stay 0 6000"
click_install "$WORK/short/autorun"
sleep 0.5
expect_shows "$window" "$WORK/pending.png" "pending look while nothing comes up"
wait_end 6000
standin=$(pgrep -f "$STANDIN .* stay") || fail "the installer did not run on after the limit"
echo "ok: the installer runs on after the launcher"
kill $standin
expect_eq "$CODE" 0 "never up: exit code"
# Not before the limit: the launcher's clock starts before the stand-in's first note, so by as
# much as a process start earlier; and soon after it.
gap=$((ENDED - $(standin_at started)))
((gap >= 1000)) || fail "never up: the launcher ended $gap ms after the installer started, before its limit of 1.5 s"
((gap <= 4500)) || fail "never up: the launcher still ran 3 s past its limit ($gap ms after the installer started)"
echo "ok: never up: the launcher ended at its limit ($gap ms after the installer started)"

# A close request or SIGTERM during the wait ends the launcher at once (within 2 s, while the
# installer has not come up), with exit code 0; the installer runs on and comes up by itself.
for request in close TERM; do
    setup_script "exec '$STANDIN' '$log' map 4000"
    click_install
    sleep 0.4
    # Timed from just before the request: the launcher may be gone before a clock read after it.
    asked=$(now_ms)
    if [[ $request == close ]]; then send_close "$window"; else kill -TERM "$APP_PID"; fi
    wait_end 5000
    expect_eq "$CODE" 0 "$request during the wait: exit code"
    ended_after "$asked" "$request during the wait"
    [[ -z $(standin_at map-asked) ]] || ((ENDED < $(standin_at map-asked))) ||
        fail "$request during the wait: the launcher ended only once the installer came up"
    wait_window installer >/dev/null
    echo "ok: $request during the wait: the installer came up by itself"
done

#!/usr/bin/env bash
# While it waits for the installer the launcher sleeps: on a screen where nothing happens it is
# sent no event, so it wakes up for nothing at all (no timer ticking, no polling) until the
# installer ends. Wake-ups are counted as the benchmark counts idle ones: the context switches of
# all its threads.
# Arguments: AUTORUN XCLOSE X11_PROBE STANDIN_INSTALLER
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/start_wait_lib.sh"

# wakeups PID — context switches of all the process's threads so far.
wakeups() {
    cat /proc/"$1"/task/*/status | awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n }'
}

make_medium
log=$WORK/standin.log
start_x 1024x768
# The installer never comes up and ends after 4 s.
printf '#!/bin/sh\nexec "%s" "%s" stay 0 4000\n' "$STANDIN" "$log" >"$MEDIUM/system/setup.exe"
launch "$MEDIUM/autorun"
window=$(wait_window autorun)
click "$window" 190 370
for _ in $(seq 50); do [[ -n $(standin_at started) ]] && break; sleep 0.1; done
[[ -n $(standin_at started) ]] || fail "the installer did not start"
sleep 0.5
before=$(wakeups "$APP_PID")
sleep 2
after=$(wakeups "$APP_PID")
kill -0 "$APP_PID" 2>/dev/null || fail "the launcher ended before the installer did"
echo "the launcher woke up $((after - before)) times in 2 s of the wait"
(((after - before) <= 2)) || fail "the launcher woke up $((after - before)) times in 2 s of a wait with nothing to see"
echo "ok: the launcher slept through the wait"
expect_exit 0 "exit code once the installer ended"

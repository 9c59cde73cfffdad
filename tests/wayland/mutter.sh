#!/usr/bin/env bash
# The launcher as a native Wayland client on GNOME's compositor: mutter, headless, in a D-Bus
# session of its own with PipeWire, driven as GNOME's remote desktop drives it
# (tests/wayland/mutter_session.py: the screen through ScreenCast and PipeWire, the pointer
# through RemoteDesktop). With "centre new windows" on, mutter centres the window where the X11
# rule puts it; the picture is the one the tree draws; Install gives the pending look, starts the
# installer once with mutter's activation token, and the launcher goes once the installer's
# window is up, not before.
# Arguments: AUTORUN WLPOINTER RENDER_FORM WLINSTALLER
if [[ -z ${AUTORUN_MUTTER_BUS:-} ]]; then
    AUTORUN_MUTTER_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'fd limit' >&2)
fi
source "$(dirname "$0")/lib.sh" "$@"
WLINSTALLER=$(realpath "$4")
source "$(dirname "$0")/gnome_session.sh"
trap 'end_gnome_session; cleanup' EXIT

"$RENDER_FORM" "$WORK/ready.png"
"$RENDER_FORM" --pending "$WORK/pending.png"
# Everything the session keeps stays in the test's folder; mutter's settings come from a key
# file there, with new windows centred.
mkdir -p "$WORK/home/.config/glib-2.0/settings"
printf '[org/gnome/mutter]\ncenter-new-windows=true\n' >"$WORK/home/.config/glib-2.0/settings/keyfile"
start_gnome_session "$WORK" || fail "the session did not start"
echo "ran: $(mutter --version | head -n 1), headless, a virtual monitor of 1280 x 1024"

mkfifo "$WORK/session.in" "$WORK/session.out"
/usr/bin/python3 "$(dirname "$0")/mutter_session.py" <"$WORK/session.in" >"$WORK/session.out" \
    2>"$WORK/session.err" &
GNOME_SESSION_PIDS+=($!)
exec 7>"$WORK/session.in" 8<"$WORK/session.out"
session() {
    local answer=""
    echo "$*" >&7
    read -r -t 20 answer <&8 || fail "the session did not do '$*': $(cat "$WORK/session.err")"
    [[ $answer == ok ]] || fail "the session could not do '$*': $answer"
}

make_medium
log=$WORK/installer.log
printf '#!/bin/sh\nexec %q %q 2000 8000\n' "$WLINSTALLER" "$log" >"$MEDIUM/system/setup.exe"
chmod +x "$MEDIUM/system/setup.exe"
start_app
# Centred: (1280 - 639) / 2 and (1024 - 481) / 2 leave half a pixel, which mutter 43 drops (320,
# 271, as the X11 rule does) and mutter 48 rounds up (321, 272).
at=""
for _ in $(seq 30); do
    session shot "$WORK/screen.ppm"
    for place in "320 271" "321 272"; do
        # shellcheck disable=SC2086
        [[ $(differing_pixels "$WORK/screen.ppm" "$WORK/ready.png" $place) == 0 ]] && at=$place
    done
    [[ -n $at ]] && break
    kill -0 "$APP_PID" 2>/dev/null || fail "the launcher ended: $(cat "$WORK/app.err")"
    sleep 0.2
done
[[ -n $at ]] || fail "the ready look is not at 320,271 nor at 321,272: $(differing_pixels "$WORK/screen.ppm" "$WORK/ready.png" 320 271) pixels differ at the first"
read -r x y <<<"$at"
echo "ok: the window centred, at $x,$y, pixel for pixel the ready look"

# mutter makes the remote pointer at its first move: the window's client learns of it then, and a
# press sent with that move would reach the window before its client has a pointer to hear it.
# On a busy machine the launcher may take longer to make its pointer than the wait here: a click
# that reached no pointer started nothing and changed nothing, and is sent again (twice at most).
session move 5 5
for attempt in 1 2 3; do
    sleep 0.3
    session click $((x + 190)) $((y + 370))
    # The pending look, looked for while the installer starts (it draws 2 s after its start).
    differing=""
    for _ in $(seq 15); do
        sleep 0.1
        session shot "$WORK/pending-screen.ppm"
        differing=$(differing_pixels "$WORK/pending-screen.ppm" "$WORK/pending.png" "$x" "$y")
        [[ $differing == 0 ]] && break
    done
    [[ $differing == 0 || -s $log ]] && break
    echo "the click $attempt reached no pointer: the window is as it was, nothing started"
done
expect_eq "$differing" 0 "pixels differing from the pending look, while the installer starts"
wait_exit 15
expect_eq "$EXIT_CODE" 0 "exit code after Install"
expect_eq "$(grep -c '^started=' "$log")" 1 "installer starts"
token=$(sed -n 's/^token=//p' "$log")
[[ -n $token ]] || fail "the installer got no XDG_ACTIVATION_TOKEN"
echo "ok: the installer got an activation token: $token"
for _ in $(seq 100); do grep -q '^launcher_gone=' "$log" && break; sleep 0.1; done
shown=$(sed -n 's/^shown=//p' "$log")
gone=$(sed -n 's/^launcher_gone=//p' "$log")
[[ -n $shown && $gone != never ]] || fail "the installer's window did not come, or the launcher stayed: $(cat "$log")"
((gone >= shown)) || fail "the launcher ended $((shown - gone)) ms before the installer's window was up"
echo "ok: the launcher ended after the installer's window was up"

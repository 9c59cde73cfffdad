#!/usr/bin/env bash
# The launcher as a native Wayland client on sway (headless, no XWayland): its window where sway
# puts a fixed-size window, without a frame, showing the picture the tree draws; Install's pressed
# look and notice, then the installer started once with the compositor's activation token, and
# the launcher gone once the installer's window is up, not before; Exit, the compositor's close
# and SIGTERM ending it with 0; the failure box when no timer can be had.
# Arguments: AUTORUN WLPOINTER RENDER_FORM WLINSTALLER
source "$(dirname "$0")/lib.sh" "$@"
WLINSTALLER=$(realpath "$4")

"$RENDER_FORM" "$WORK/ready.png"
"$RENDER_FORM" --pending "$WORK/pending.png"
start_sway
start_pointer
make_medium
log=$WORK/installer.log
# The installer shows its window 2 s after it starts: later than anything but its window may end
# the launcher's wait, and long before the 30 s limit.
printf '#!/bin/sh\nexec %q %q 2000 8000\n' "$WLINSTALLER" "$log" >"$MEDIUM/system/setup.exe"
chmod +x "$MEDIUM/system/setup.exe"

# The window: where sway centres a floating one (the output's centre, as the X11 path places it),
# its size, no frame, its title.
start_app
wait_window
read -r x y w h border _ title <<<"$WINDOW"
expect_eq "$x,$y ${w}x$h" "320,271 639x481" "the window's place and size"
# No frame of sway's: csd (the window draws its own, here none), or none; sway sets csd once it
# has taken the window's word on decorations, which a quick look can come before.
[[ $border == csd || $border == none ]] || fail "sway draws a frame around the window: border $border"
echo "ok: sway draws no frame around the window (border $border)"
expect_eq "$title" autorun "the window's title"
screenshot "$WORK/screen.png"
expect_eq "$(differing_pixels "$WORK/screen.png" "$WORK/ready.png" "$x" "$y")" 0 \
    "pixels differing from the ready look"

# Install, clicked twice: the pending look (in one commit), one start, the launcher gone after the
# installer's window is up. This start's protocol is logged (WAYLAND_DEBUG) for the commits.
kill -TERM "$APP_PID"
wait_exit 5
start_app WAYLAND_DEBUG=1
wait_window
pointer click $((x + 190)) $((y + 370))
pointer click $((x + 190)) $((y + 370))
pointer move 5 5  # the pointer (which sway draws into the screen) off the window
sleep 0.5
screenshot "$WORK/pending-screen.png"
expect_eq "$(differing_pixels "$WORK/pending-screen.png" "$WORK/pending.png" "$x" "$y")" 0 \
    "pixels differing from the pending look, while the installer starts"
wait_exit 15
mv "$WORK/app.err" "$WORK/protocol.log"
/usr/bin/python3 "$(dirname "$0")/protocol_check.py" "$WORK/protocol.log" || fail "the launcher's commits broke a rule"
expect_eq "$EXIT_CODE" 0 "exit code after Install"
expect_eq "$(grep -c '^started=' "$log")" 1 "installer starts"
token=$(sed -n 's/^token=//p' "$log")
[[ -n $token ]] || fail "the installer got no XDG_ACTIVATION_TOKEN"
echo "ok: the installer got an activation token: $token"
expect_eq "$(sed -n 's/^startup=//p' "$log")" "$token" "DESKTOP_STARTUP_ID, the same token"
for _ in $(seq 100); do grep -q '^launcher_gone=' "$log" && break; sleep 0.1; done
shown=$(sed -n 's/^shown=//p' "$log")
gone=$(sed -n 's/^launcher_gone=//p' "$log")
[[ -n $shown ]] || fail "the installer's window never came up"
[[ $gone != never ]] || fail "the launcher was still there when the installer left"
((gone >= shown)) || fail "the launcher ended $((shown - gone)) ms before the installer's window was up"
echo "ok: the launcher ended after the installer's window was up"

# The ways to end it, none of which starts anything.
rm -f "$log"
for ending in exit close sigterm; do
    start_app
    wait_window
    read -r x y _ <<<"$WINDOW"
    case $ending in
        exit) pointer click $((x + 440)) $((y + 370)) ;;
        close) swaymsg '[app_id="Autorun"] kill' >/dev/null ;;
        sigterm) kill -TERM "$APP_PID" ;;
    esac
    wait_exit 5
    expect_eq "$EXIT_CODE" 0 "exit code after $ending"
done
[[ ! -e $log ]] || fail "something was started: $(cat "$log")"

# No timer to be had: Install shows the failure box, a toplevel of its own; OK dismisses it, and
# Exit still ends the launcher.
start_app_without_timers() {
    bash -c 'ulimit -i 0 && exec "$@"' bash "$MEDIUM/autorun" >"$WORK/app.out" 2>"$WORK/app.err" &
    APP_PID=$!
}
start_app_without_timers
wait_window
read -r x y _ <<<"$WINDOW"
pointer click $((x + 190)) $((y + 370))
box=""
for _ in $(seq 50); do
    box=$(windows Autorun | sed -n 2p)
    [[ -n $box ]] && break
    sleep 0.1
done
[[ -n $box ]] || fail "no failure box came"
pointer click $((x + 440)) $((y + 370))
sleep 0.3
kill -0 "$APP_PID" 2>/dev/null || fail "a click on the window ended the launcher while the box was up"
echo "ok: the window takes no clicks while the box is up"
# Read once sway has settled it (it places a new floating window, then frames it).
# sway raises the window clicked above the box: the box is brought forward again, as a user would.
read -r bx by bw bh _ bid btitle <<<"$(windows Autorun | sed -n 2p)"
swaymsg "[con_id=$bid] focus" >/dev/null
expect_eq "$btitle" autorun "the box's title"
echo "ok: the failure box is up, ${bw}x$bh at $bx,$by"
# OK: centred at the bottom, 12 pixels above the box's edge, 23 high.
pointer click $((bx + bw / 2)) $((by + bh - 12 - 11))
for _ in $(seq 50); do [[ -z $(windows Autorun | sed -n 2p) ]] && break; sleep 0.1; done
[[ -z $(windows Autorun | sed -n 2p) ]] || fail "OK did not dismiss the box"
echo "ok: OK dismissed the box"
pointer click $((x + 440)) $((y + 370))
wait_exit 5
expect_eq "$EXIT_CODE" 0 "exit code after the box and Exit"
[[ ! -e $log ]] || fail "something was started without a timer"

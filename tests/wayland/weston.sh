#!/usr/bin/env bash
# The launcher as a native Wayland client on a second compositor, weston: its X11 backend, nested
# in Xvfb, whose pointer is the host's, so xdotool clicks there as a user would. The output is
# the window's size, so weston puts the window at its corner: the output shows exactly the picture
# the tree draws; a click on Install gives the pending look and starts the installer, and the
# launcher is gone once the installer's window is up, not before.
# Arguments: AUTORUN WLPOINTER RENDER_FORM WLINSTALLER
source "$(dirname "$0")/lib.sh" "$@"
WLINSTALLER=$(realpath "$4")
XVFB_PID="" WESTON_PID=""
trap 'kill "$WESTON_PID" "$XVFB_PID" 2>/dev/null || true; cleanup' EXIT

"$RENDER_FORM" "$WORK/ready.png"
"$RENDER_FORM" --pending "$WORK/pending.png"
rm -f "$WORK/displayfd" && mkfifo "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/displayfd" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
read -r -t 10 number <"$WORK/displayfd" || fail "Xvfb did not start"
export DISPLAY=:$number XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
printf '[shell]\npanel-position=none\n' >"$WORK/weston.ini"
weston --backend=x11-backend.so --use-pixman --width=639 --height=481 --config="$WORK/weston.ini" \
    --socket=autorun-weston --idle-time=0 --log="$WORK/weston.log" >/dev/null 2>&1 &
WESTON_PID=$!
output=""
for _ in $(seq 100); do
    output=$(xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }')
    [[ -n $output && -S $XDG_RUNTIME_DIR/autorun-weston ]] && break
    kill -0 "$WESTON_PID" 2>/dev/null || fail "weston did not start: $(tail -n 3 "$WORK/weston.log")"
    sleep 0.1
done
[[ -n $output ]] || fail "weston's output did not come"
echo "ran: $(weston --version) (x11 backend, pixman renderer), output window $output"

make_medium
log=$WORK/installer.log
printf '#!/bin/sh\nexec %q %q 2000 8000\n' "$WLINSTALLER" "$log" >"$MEDIUM/system/setup.exe"
chmod +x "$MEDIUM/system/setup.exe"
# The launcher on weston alone: no X display to fall back on.
start_app -u DISPLAY WAYLAND_DISPLAY=autorun-weston
# look FILE — the output as a user sees it, but for its last 9 rows and columns, where the
# pointer is parked: weston draws it into the output, and a window never takes it off.
look() {
    xdotool mousemove --window "$output" 638 480
    sleep 0.3
    import -window "$output" "$1"
    convert "$1" -crop 630x472+0+0 +repage "$1"
}
convert "$WORK/ready.png" -crop 630x472+0+0 +repage "$WORK/ready.png"
convert "$WORK/pending.png" -crop 630x472+0+0 +repage "$WORK/pending.png"
for _ in $(seq 20); do
    look "$WORK/screen.png"
    [[ $(differing_pixels "$WORK/screen.png" "$WORK/ready.png" 0 0) == 0 ]] && break
    kill -0 "$APP_PID" 2>/dev/null || fail "the launcher ended: $(cat "$WORK/app.err")"
done
expect_eq "$(differing_pixels "$WORK/screen.png" "$WORK/ready.png" 0 0)" 0 \
    "pixels of weston's output differing from the ready look"

xdotool mousemove --window "$output" 190 370 click 1
look "$WORK/pending-screen.png"
expect_eq "$(differing_pixels "$WORK/pending-screen.png" "$WORK/pending.png" 0 0)" 0 \
    "pixels differing from the pending look, while the installer starts"
wait_exit 15
expect_eq "$EXIT_CODE" 0 "exit code after Install"
expect_eq "$(grep -c '^started=' "$log")" 1 "installer starts"
for _ in $(seq 100); do grep -q '^launcher_gone=' "$log" && break; sleep 0.1; done
shown=$(sed -n 's/^shown=//p' "$log")
gone=$(sed -n 's/^launcher_gone=//p' "$log")
[[ -n $shown && $gone != never ]] || fail "the installer's window did not come, or the launcher stayed: $(cat "$log")"
((gone >= shown)) || fail "the launcher ended $((shown - gone)) ms before the installer's window was up"
echo "ok: the launcher ended after the installer's window was up (token: '$(sed -n 's/^token=//p' "$log")')"

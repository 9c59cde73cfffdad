#!/usr/bin/env bash
# Timers on a real X server. A tick comes no sooner than its interval, whatever painting takes.
# Install starts the installer no sooner than the 10 ms the launcher waits after the click, and
# within a few seconds; when it starts, the window shows the pending look, pixel for pixel as
# rendered. Beyond lib.sh's arguments: xwitness (clicks, and keeps the window's picture past its
# end) and the installer stand-in (writes when it began to "started" beside itself, on the clock
# xwitness clicks by, and holds the launcher still while "hold" names it).
source "$(dirname "$0")/lib.sh" "$@"
WITNESS=${4:?xwitness is not given (fourth argument)}
STANDIN=${5:?the installer stand-in is not given (fifth argument)}
# A launcher held still is let go before the cleanup waits for it to end.
trap 'rm -f "${MEDIUM:-$WORK}/system/hold"; cleanup' EXIT

# kept WIN FILE — the window's picture, as xwitness keeps it.
kept() {
  echo "$2.ppm" >&"${WITNESS_IO[1]}"
  read -r -t 10 _ <&"${WITNESS_IO[0]}" || fail "xwitness wrote no picture"
  convert "$2.ppm" "$2"
}

# expect_between LOW VALUE HIGH WHAT — a duration in microseconds within its bounds.
expect_between() {
  (($1 <= $2 && $2 <= $3)) || fail "$4 took $2 µs, not $1 to $3 µs"
  echo "ok: $4: $2 µs"
}

render_form=$(dirname "$AUTORUN")/render_form
"$render_form" "$WORK/ready.png"
"$render_form" --pending "$WORK/pending.png"
start_x 1024x768

launch "$PROBE" "$WORK/frame.ppm" --timer 200
for _ in $(seq 100); do
  tick=$(sed -n 's/^tick after \([0-9]*\) us$/\1/p' "$WORK/app.out")
  [[ -n $tick ]] && break
  sleep 0.1
done
[[ -n $tick ]] || fail "the probe's 200 ms timer did not tick"
expect_between 200000 "$tick" 5000000 "the probe's 200 ms timer"
send_close "$(wait_window probe)"
expect_exit 0 "the probe's exit code"

make_medium
cp "$STANDIN" "$MEDIUM/system/setup.exe"
launch "$MEDIUM/autorun"
echo "$APP_PID" >"$MEDIUM/system/hold"
window=$(wait_window autorun)
coproc WITNESS_IO { "$WITNESS" "$window" 190 370; }
read -r -t 10 clicked <&"${WITNESS_IO[0]}" || fail "xwitness did not click"
for _ in $(seq 100); do
  [[ -s $MEDIUM/system/started ]] && break
  sleep 0.1
done
[[ -s $MEDIUM/system/started ]] || fail "the installer did not start"
expect_shows "$window" "$WORK/pending.png" "pixels that differ from the pending render at the start" kept
# The render comes from the same handlers: it must show Install's answer, not the ready look.
(($(differing_pixels "$WORK/pending.png" "$WORK/ready.png") > 0)) ||
  fail "the pending render is the ready look: Install changed nothing before the start"
expect_between 10000 $((($(<"$MEDIUM/system/started") - clicked) / 1000)) 5000000 \
  "click to installer start"
rm "$MEDIUM/system/hold"
expect_exit 0 "exit code after Install"

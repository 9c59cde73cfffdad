# Sourced by the Windows end-to-end scripts: the end-to-end kit of the Linux build (an Xvfb
# screen, screenshots, clicks, comparisons) with the launcher run under Wine in the prefix that
# prefix.sh made for this test run, and the build that this machine can run.
#   source "$(dirname "$0")/lib.sh" "$@"   # arguments: WINDOWS_BUILD_DIR PREFIX [RENDER_FORM]
WINDOWS_BUILD=$(realpath "${1:?usage: $0 WINDOWS_BUILD_DIR PREFIX [RENDER_FORM]}")
WINE_HOME=$(realpath -m "${2:?}")
RENDER_FORM=${3:-}
[[ -f $WINE_HOME/arch ]] || { echo "FAIL: no Wine prefix in $WINE_HOME: prefix.sh makes it" >&2; exit 1; }
ARCH=$(cat "$WINE_HOME/arch")
BUILD=$WINDOWS_BUILD/$ARCH
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh" "$BUILD/autorun.exe"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
echo "build that runs: $ARCH ($(wine_name "$ARCH"))"
export WINEPREFIX=$WINE_HOME/prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
WINE=$(wine_for "$ARCH")
PROBE_EXE=$BUILD/tests/windows/winprobe.exe

# Wine's processes end with the script, before the X server they draw on.
cleanup() {
    wineserver -k 2>/dev/null || true
    stop_x
    rm -rf "$WORK"
}

# start_x SIZE — as on Linux, with Wine's processes gone first: they keep the old screen's size.
eval "$(declare -f start_x | sed '1s/start_x/start_new_x/')"
start_x() {
    wineserver -k 2>/dev/null || true
    start_new_x "$@"
}

# A step that fails without a word of its own still says where.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

# probe ARGS — winprobe inside Wine; its output on stdout.
probe() {
    "$WINE" "$PROBE_EXE" "$@" 2>/dev/null | tr -d '\r'
}

# close_request — WM_CLOSE to the launcher's window, as a window's close button or a task list
# sends it; asked again if the probe could not get it there.
close_request() {
    for _ in 1 2 3; do
        probe close >/dev/null && return
        sleep 0.3
    done
    fail "the close request could not be sent: $(probe windows || true)"
}

# field NAME LINE — the value of NAME=... in one line of winprobe's output.
field() {
    sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"
}

# wait_form — the launcher's window as winprobe describes it, once it shows.
wait_form() {
    local out
    for _ in $(seq 100); do
        out=$(probe windows || true)
        [[ $(field visible "$(grep '^form' <<<"$out")") == 1 ]] && { echo "$out"; return; }
        sleep 0.1
    done
    fail "the launcher's window did not show: $out"
}

# make_medium — the launcher in $MEDIUM beside system\setup.exe, the tests' stand-in, which adds
# a line to $MEDIUM/system/starts.txt each time it starts; with $MEDIUM/system/hold.txt there it
# waits for release.txt before it is ready, and with it WinExec waits too.
make_medium() {
    MEDIUM=$WORK/medium
    mkdir -p "$MEDIUM/system"
    cp "$BUILD/autorun.exe" "$MEDIUM/autorun.exe"
    cp "$BUILD/tests/windows/standin_setup.exe" "$MEDIUM/system/setup.exe"
}

starts() {
    if [[ -f $MEDIUM/system/starts.txt ]]; then wc -l <"$MEDIUM/system/starts.txt"; else echo 0; fi
}

# expect_starts COUNT WHAT — as on Linux, from the stand-in's own record.
expect_starts() {
    for _ in $(seq 50); do
        (($1 > 0 && $(starts) >= $1)) && break
        (($1 == 0)) && break
        sleep 0.1
    done
    sleep 0.3
    expect_eq "$(starts)" "$1" "$2"
}

# launch_medium [DIR] — the medium's launcher under Wine, started in DIR (the medium's own
# folder unless told).
launch_medium() {
    cd "${1:-$MEDIUM}"
    launch "$WINE" "$MEDIUM/autorun.exe"
    cd - >/dev/null
}

# win_to_unix PATH — a Windows path of the prefix's Z: drive as a Unix path.
win_to_unix() {
    local p=${1#[Zz]:}
    echo "${p//\\//}"
}

# FORM_X, FORM_Y, FORM — where the launcher's window is, from wait_form's description.
locate_form() {
    FORM=$(grep '^form' <<<"$1")
    local rect
    rect=$(field rect "$FORM")
    FORM_X=${rect%%,*}
    rect=${rect#*,}
    FORM_Y=${rect%%,*}
}

# click_at X Y [REPEAT] — the left button pressed and released there, in the window's
# coordinates. Wine takes a click where the pointer has first been seen to arrive.
click_at() {
    xdotool mousemove $((FORM_X + $1)) $((FORM_Y + $2))
    sleep 0.2
    xdotool click --repeat "${3:-1}" --delay 40 1
}

# shot FILE — the launcher's window as the screen shows it.
shot() {
    import -window root -crop "639x481+$FORM_X+$FORM_Y" +repage "$1"
}

# expect_form_shows PNG WHAT — the launcher's window shows that picture, pixel for pixel, within
# two seconds (Wine may still be drawing).
expect_form_shows() {
    expect_shows form "$1" "$2" form_shot
}

# form_shot WIN FILE — shot, in the shape expect_shows looks through.
form_shot() {
    shot "$2"
}

# winepath_of PATH — a Unix path as Windows programs in the prefix name it.
winepath_of() {
    echo "Z:${1//\//\\}"
}

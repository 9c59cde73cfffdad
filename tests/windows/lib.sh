# Sourced by the end-to-end scripts: the end-to-end kit of the Linux build (an Xvfb
# screen, screenshots, clicks, comparisons) with the launcher run under Wine in the prefix that
# prefix.sh made for this test run, and the build that this machine can run.
#   source "$(dirname "$0")/lib.sh" "$@"   # arguments: WINDOWS_BUILD_DIR PREFIX [RENDER_FORM]
#
# The build that runs is the prefix's (the PE32, or the PE32+ standing in for it where the PE32
# cannot run); AUTORUN_WINDOWS_ARCH=x86_64 in the environment runs the PE32+ instead, in the
# same prefix. Where the PE32 runs emulated, sourcing this starts the script again in a
# namespace where i386 programs run through QEMU (see wine.sh), with the same arguments and
# environment: whatever the script does before sourcing this is done twice, so it does nothing
# but read its arguments.
#
# What the kit gives a script: launch / launch_medium (APP_PID), wait_form, locate_form, probe,
# close_request, click_at, shot, expect_form_shows, make_medium, expect_starts, expect_exit,
# wait_message_box, point_at, within; and from the e2e kit start_x, expect_eq, fail, differing_pixels and the
# rest. Every wait has a deadline of LIMIT seconds (longer where the PE32 is emulated) and ends
# as soon as what it waits for is there.
WINDOWS_BUILD=$(realpath "${1:?usage: $0 WINDOWS_BUILD_DIR PREFIX [RENDER_FORM]}")
WINE_HOME=$(realpath -m "${2:?}")
RENDER_FORM=${3:-}
[[ -f $WINE_HOME/arch ]] || { echo "FAIL: no Wine prefix in $WINE_HOME: prefix.sh makes it" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
WAY=$(cat "$WINE_HOME/way")
ARCH=${AUTORUN_WINDOWS_ARCH:-$(cat "$WINE_HOME/arch")}
[[ $ARCH == "$(cat "$WINE_HOME/arch")" ]] || WAY=own
if [[ $ARCH == i686 && $WAY == emulated ]] && ! emulating; then
    mapfile -d '' -t command <"/proc/$$/cmdline"
    emulation_command "$(qemu_of "$WINDOWS_BUILD")"
    exec "${EMULATION[@]}" "${command[@]}"
fi
BUILD=$WINDOWS_BUILD/$ARCH
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh" "$BUILD/autorun.exe"
echo "build that runs: $ARCH ($(wine_name "$ARCH" "$WAY"))"
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
WINE=$(wine_for "$ARCH")
LIMIT=30
[[ $ARCH == i686 && $WAY == emulated ]] && LIMIT=90
# The probe is the PE32+ whatever runs: it only asks Wine's server about windows, and under
# emulation the PE32's would take seconds per question.
PROBE_EXE=$WINDOWS_BUILD/x86_64/tests/windows/winprobe.exe

# Wine's processes end with the script, before the X server they draw on.
OWN_PREFIX=""
cleanup() {
    [[ -z $OWN_PREFIX ]] || wineserver -k 2>/dev/null || true
    stop_x
    [[ -z $OWN_PREFIX ]] || forget_wineserver "$OWN_PREFIX"
    rm -rf "$WORK" "$OWN_PREFIX"
}

# A prefix of this script's own, made from the run's in a moment, so that scripts run side by
# side, each with a Wine server of its own, and none sees another's windows or settings. Wine's
# programs and libraries (most of the prefix's 1.3 GB, never written) are hard links to the
# run's; every other file (the registry above all) is a copy of its own.
OWN_PREFIX=$(mktemp -d "$WINE_HOME/own.XXXXXX")
export WINEPREFIX=$OWN_PREFIX
cp -a --link "$WINE_HOME/prefix/." "$WINEPREFIX/"
libraries='.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|ax\|tlb\|nls\|ds\|vxd\|dll16\|exe16\|mod16\)'
while IFS= read -r -d '' file; do
    cp -a "$file" "$file.own" && mv -f "$file.own" "$file"
done < <(find "$WINEPREFIX" -type f ! -iregex "$libraries" -print0)

# start_x SIZE — as on Linux, with Wine's processes gone first: they keep the old screen's size.
eval "$(declare -f start_x | sed '1s/start_x/start_new_x/')"
start_x() {
    wineserver -k 2>/dev/null || true
    start_new_x "$@"
}

# A step that fails without a word of its own still says where.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

# within SECONDS COMMAND... — COMMAND succeeds before that many seconds have passed; asked
# again every tenth of a second. Its status: 0, or 1 when the time is up.
within() {
    local deadline=$(($(date +%s) + $1))
    shift
    until "$@"; do
        (($(date +%s) < deadline)) || return 1
        sleep 0.1
    done
}

# probe ARGS — winprobe inside Wine; its output on stdout.
probe() {
    /usr/lib/wine/wine64 "$PROBE_EXE" "$@" 2>/dev/null | tr -d '\r'
}

# close_request — WM_CLOSE to the launcher's window, as a window's close button or a task list
# sends it; asked again until the probe could get it there.
close_request() {
    within "$LIMIT" probe close >/dev/null ||
        fail "the close request could not be sent: $(probe windows || true)"
}

# field NAME LINE — the value of NAME=... in one line of winprobe's output.
field() {
    sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"
}

form_visible() {
    FORM_SEEN=$(probe windows || true)
    [[ $(field visible "$(grep '^form' <<<"$FORM_SEEN")") == 1 ]]
}

# wait_form — the launcher's window as winprobe describes it, once it shows.
wait_form() {
    within "$LIMIT" form_visible || fail "the launcher's window did not show: $FORM_SEEN" \
        "(the launcher $(running "$APP_PID" && echo "still runs" || echo "has ended"))"
    echo "$FORM_SEEN"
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

# ended_as_started — every stand-in that noted its start has also noted its end.
ended_as_started() {
    local ends=0
    [[ -f $MEDIUM/system/ends.txt ]] && ends=$(wc -l <"$MEDIUM/system/ends.txt")
    ((ends == $(starts)))
}

started_at_least() {
    (($(starts) >= $1))
}

# expect_starts COUNT WHAT — the stand-in's own record. While the launcher runs, waits for
# COUNT starts; once it has ended the count is final (the stand-in notes its start before it is
# ready for input, and WinExec returns only then), and is compared at once.
expect_starts() {
    if [[ -n $APP_PID ]]; then within "$LIMIT" started_at_least "$1" || true; fi
    expect_eq "$(starts)" "$1" "$2"
}

launcher_ended() {
    ! running "$APP_PID"
}

# expect_exit CODE WHAT — the launcher ends within the kit's deadline with that exit code. An
# end takes seconds here: on the way out the launcher hides its two windows, and Wine, seeing
# no window manager, waits 2 seconds for one to withdraw each of them.
expect_exit() {
    within "$LIMIT" launcher_ended || fail "$2: the launcher is still running"
    local code=0
    wait "$APP_PID" || code=$?
    APP_PID=""
    expect_eq "$code" "$1" "$2"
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

cursor_at() {
    [[ $(probe cursor) == "$1" ]]
}

# point_at X Y — the mouse pointer there, in the window's coordinates, once Wine has seen it
# arrive: Wine takes a click where it last saw the pointer.
point_at() {
    local x=$((FORM_X + $1)) y=$((FORM_Y + $2))
    xdotool mousemove "$x" "$y"
    within "$LIMIT" cursor_at "$x,$y" || fail "Wine does not see the pointer at $x,$y: $(probe cursor)"
}

# click_at X Y [REPEAT] — the left button pressed and released there, in the window's
# coordinates.
click_at() {
    point_at "$1" "$2"
    xdotool click --repeat "${3:-1}" --delay 40 1
}

# shot FILE — the launcher's window as the screen shows it.
shot() {
    import -window root -crop "639x481+$FORM_X+$FORM_Y" +repage "$1"
}

form_shows() {
    shot "$WORK/shown.png"
    DIFFERING=$(differing_pixels "$WORK/shown.png" "$1")
    [[ $DIFFERING == 0 ]]
}

# expect_form_shows PNG WHAT — the launcher's window shows that picture, pixel for pixel, within
# the deadline (Wine may still be drawing).
expect_form_shows() {
    within "$LIMIT" form_shows "$1" || true
    expect_eq "$DIFFERING" 0 "$2"
}

box_up() {
    BOX=$(probe box || true)
    [[ $BOX == caption=* ]]
}

# wait_message_box — the message box's caption and texts as winprobe gives them, once one is up.
wait_message_box() {
    within "$LIMIT" box_up || fail "no message box came up: $BOX"
    echo "$BOX"
}

# winepath_of PATH — a Unix path as Windows programs in the prefix name it.
winepath_of() {
    echo "Z:${1//\//\\}"
}

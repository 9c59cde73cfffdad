# Sourced by the Wayland end-to-end scripts: sway, headless and without XWayland, on an output of
# 1280 x 1024; a pointer to move and click (wlpointer); what a user looks at (the window's place
# and size from sway's tree, a screenshot from grim). Everything started here ends with the script.
#   source "$(dirname "$0")/lib.sh" AUTORUN WLPOINTER [RENDER_FORM]
set -euo pipefail

AUTORUN=$(realpath "${1:?usage: $0 AUTORUN WLPOINTER [RENDER_FORM]}")
WLPOINTER=$(realpath "${2:?usage: $0 AUTORUN WLPOINTER [RENDER_FORM]}")
RENDER_FORM=${3:+$(realpath "$3")}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/autorun-wayland.XXXXXX")
SWAY_PID="" POINTER_PID="" APP_PID=""
OUTPUT_SIZE=1280x1024

fail() {
    echo "FAIL: $*" >&2
    [[ -s $WORK/app.err ]] && sed 's/^/  launcher said: /' "$WORK/app.err" >&2
    [[ -s $WORK/sway.log ]] && tail -n 5 "$WORK/sway.log" | sed 's/^/  sway said: /' >&2
    exit 1
}

expect_eq() {
    [[ $1 == "$2" ]] || fail "$3: expected '$2', got '$1'"
    echo "ok: $3: $1"
}

stop_all() {
    exec 5>&- 2>/dev/null || true
    for pid in "$APP_PID" "$POINTER_PID" "$SWAY_PID"; do
        [[ -n $pid ]] || continue
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    APP_PID="" POINTER_PID="" SWAY_PID=""
}
cleanup() {
    stop_all
    rm -rf "$WORK"
}
trap cleanup EXIT

# start_sway [CONFIG LINES...] — sway on a fresh runtime folder. It refuses to run as root: as
# root it runs as nobody, which owns its runtime folder (our clients, root, may use its socket).
start_sway() {
    command -v sway >/dev/null || fail "sway is not installed (scripts/deps.sh test installs it)"
    export XDG_RUNTIME_DIR=$WORK/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    chmod 755 "$WORK"
    {
        echo "output HEADLESS-1 resolution $OUTPUT_SIZE position 0 0"
        echo "xwayland disable"
        # New windows float when their size is fixed, and sway centres them; no bar, no border
        # for windows that ask for none.
        printf '%s\n' "$@"
    } >"$WORK/sway.config"
    local run=()
    if [[ $(id -u) -eq 0 ]]; then
        chown nobody "$XDG_RUNTIME_DIR"
        run=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    fi
    HOME=$XDG_RUNTIME_DIR WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${run[@]}" sway -c "$WORK/sway.config" >"$WORK/sway.log" 2>&1 &
    SWAY_PID=$!
    for _ in $(seq 100); do
        WAYLAND_DISPLAY=$(cd "$XDG_RUNTIME_DIR" && ls wayland-[0-9] 2>/dev/null | head -n 1) || true
        SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1) || true
        if [[ -n $WAYLAND_DISPLAY && -n $SWAYSOCK ]] && SWAYSOCK=$SWAYSOCK swaymsg -t get_version >/dev/null 2>&1; then
            export WAYLAND_DISPLAY SWAYSOCK
            unset DISPLAY
            return 0
        fi
        kill -0 "$SWAY_PID" 2>/dev/null || break
        sleep 0.1
    done
    fail "sway did not come up"
}

# The pointer, kept for the whole script: pointer COMMAND (move X Y, click X Y, down, up).
start_pointer() {
    mkfifo "$WORK/pointer.in" "$WORK/pointer.out"
    "$WLPOINTER" "${OUTPUT_SIZE%x*}" "${OUTPUT_SIZE#*x}" <"$WORK/pointer.in" >"$WORK/pointer.out" 2>"$WORK/pointer.err" &
    POINTER_PID=$!
    exec 5>"$WORK/pointer.in" 6<"$WORK/pointer.out"
}
pointer() {
    local answer=""
    echo "$*" >&5
    read -r -t 10 answer <&6 || fail "the pointer did not do '$*': $(cat "$WORK/pointer.err")"
}

# start_app [ENV=VALUE...] — the launcher in a medium folder of the script's, on the compositor.
start_app() {
    env "$@" "$MEDIUM/autorun" >"$WORK/app.out" 2>"$WORK/app.err" &
    APP_PID=$!
}

# A medium: the launcher beside system/setup.exe (setup.exe written by the script).
make_medium() {
    MEDIUM=$WORK/medium
    mkdir -p "$MEDIUM/system"
    cp "$AUTORUN" "$MEDIUM/autorun"
}

# wait_window [SECONDS] — the launcher's window, mapped: "X Y W H BORDER ID TITLE" in WINDOW.
wait_window() {
    local tries=$((${1:-10} * 10))
    for _ in $(seq "$tries"); do
        WINDOW=$(windows Autorun | head -n 1)
        [[ -n $WINDOW ]] && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "the launcher ended before its window came"
        sleep 0.1
    done
    fail "the launcher's window did not come"
}

# windows APP_ID — one line "X Y W H BORDER ID TITLE" for each visible window of that app id, in
# the order sway made them: where its content is on the output, the frame sway draws around it,
# sway's id for it.
windows() {
    swaymsg -t get_tree -r | /usr/bin/python3 -c '
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
found = [n for n in walk(json.load(sys.stdin)) if n.get("app_id") == sys.argv[1] and n.get("visible")]
for node in sorted(found, key=lambda n: n["id"]):
    r, w = node["rect"], node["window_rect"]
    print(r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"], node.get("border", ""),
          node["id"], node.get("name", ""))
' "$1"
}

# wait_exit SECONDS — the launcher's exit code once it ends (fails when it has not).
wait_exit() {
    local code=0
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$APP_PID" 2>/dev/null && fail "the launcher still runs after $1 s"
    wait "$APP_PID" || code=$?
    APP_PID=""
    EXIT_CODE=$code
}

# screenshot FILE — the whole output as a user sees it.
screenshot() {
    grim "$1" || fail "grim could not take a screenshot"
}

# differing_pixels SCREEN PICTURE X Y — how many pixels of PICTURE differ from the screen's at X,Y.
differing_pixels() {
    local size
    size=$(identify -format '%wx%h' "$2")
    convert "$1" -crop "$size+$3+$4" +repage "$WORK/crop.png"
    compare -metric AE "$WORK/crop.png" "$2" null: 2>&1 | cut -d' ' -f1 || true
}

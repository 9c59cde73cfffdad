#!/usr/bin/env bash
# The hand over a hot area is the user's cursor theme's hand, at the theme's size; with no theme
# to be found, the core cursor font's hand. Read back from the server (XFIXES), for a theme made
# here (one hand, 24 x 24, of a colour no other cursor has) and for none.
source "$(dirname "$0")/lib.sh" "$@"
xcursor=$(dirname "$XCLOSE")/xcursor

# A theme of one cursor, hand2: the cursor file format (a table of contents, one image chunk of
# ARGB pixels), the centre of a colour of its own, the corners clear.
theme=$WORK/icons/test-theme/cursors
mkdir -p "$theme" "$WORK/no-icons"
/usr/bin/python3 - "$theme/hand2" <<'PY'
import struct, sys
size, colour = 24, 0xFF12AB34
pixels = [0 if (x < 4 and y < 4) else colour for y in range(size) for x in range(size)]
image = struct.pack("<9I", 36, 0xFFFD0002, size, 1, size, size, 3, 2, 0)
image += struct.pack(f"<{len(pixels)}I", *pixels)
header = struct.pack("<4sIII", b"Xcur", 16, 0x10000, 1) + struct.pack("<3I", 0xFFFD0002, size, 28)
open(sys.argv[1], "wb").write(header + image)
PY

# cursor_over X Y — the cursor the server shows with the pointer at (X, Y) of the window, once
# it has settled (the launcher makes the hand as the pointer first reaches a hot area).
cursor_over() {
    xdotool mousemove --window "$window" "$1" "$2"
    local now last=""
    for _ in $(seq 50); do
        now=$("$xcursor")
        [[ $now == "$last" ]] && break
        last=$now
        sleep 0.1
    done
    echo "$now"
}

cases=(
    # what the user has                         environment|the server's resources
    "the theme test-theme, size 24|XCURSOR_PATH=$WORK/icons XCURSOR_THEME=test-theme XCURSOR_SIZE=24|"
    "the theme test-theme in the resources|XCURSOR_PATH=$WORK/icons|Xcursor.theme: test-theme\nXcursor.size: 24"
    "no theme to be found|XCURSOR_PATH=$WORK/no-icons|"
)
for case in "${cases[@]}"; do
    IFS='|' read -r what settings resources <<<"$case"
    read -r -a environment <<<"$settings"
    start_x 1024x768
    [[ -z $resources ]] || printf "$resources\n" | xrdb -merge -
    xdotool mousemove 5 5
    # Whatever the launcher puts in a temporary folder to find the theme, it takes away again.
    rm -rf "$WORK/tmp" && mkdir "$WORK/tmp"
    launch env -u XCURSOR_THEME -u XCURSOR_SIZE TMPDIR="$WORK/tmp" "${environment[@]}" "$AUTORUN"
    window=$(wait_window autorun)
    outside=$(cursor_over 320 100)  # the background: the window defines no cursor there
    hand=$(cursor_over 190 370)     # Install
    [[ $hand != "$outside" ]] || fail "$what: the cursor over Install is the one outside it: $hand"
    if [[ $what == "no theme"* ]]; then
        [[ $hand == *" name= "*"two-colour=yes" ]] || fail "$what: not a core font cursor: $hand"
    else
        expect_eq "$hand" "24x24 name=hand2 centre=FF12AB34 two-colour=no" "$what: the hand"
    fi
    echo "ok: $what: the hand over Install: $hand (outside: $outside)"
    expect_eq "$(ls -A "$WORK/tmp")" "" "$what: what is left in the temporary folder"
    send_close "$window"
    expect_exit 0 "$what: exit code after the close request"
done

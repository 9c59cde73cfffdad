#!/usr/bin/env bash
# The notice on machines we do not control. With no fonts at all (every font and font-cache
# folder hidden under an empty tmpfs in a private mount namespace) the window shows, Install
# paints the notice in red from the carried face, the installer starts once and the exit code
# is 0. With a face installed under the name the definition asks for (SimSun, played by
# AR PL UMing renamed, a different Ming face) that face draws the notice instead.
source "$(dirname "$0")/lib.sh" "$@"

render_form=$(dirname "$AUTORUN")/render_form
rename_face=$(realpath "$(dirname "$0")/../fonts/rename_face.py")
notice=140x20+248+440 # the notice, sized to its text

# The namespace's first step: every folder fonts are read from hidden, then FACE (if not "-")
# the one installed face, then the command. It refuses to run in the machine's own mount
# namespace: the hiding never reaches the machine.
cat >"$WORK/private-fonts.sh" <<'EOF'
#!/bin/bash
set -euo pipefail
face=$1
shift
own=$(readlink /proc/self/ns/mnt) machine=$(readlink /proc/1/ns/mnt 2>/dev/null || true)
if [[ $own == "$machine" ]]; then
    echo "private-fonts.sh: not in a private mount namespace; nothing hidden" >&2
    exit 1
fi
for dir in /usr/share/fonts /usr/local/share/fonts /var/cache/fontconfig "$HOME/.cache/fontconfig" \
    "$HOME/.fonts" "$HOME/.local/share/fonts"; do
    if [[ -d $dir ]]; then mount -t tmpfs hidden-fonts "$dir"; fi
done
if [[ $face != - ]]; then
    mkdir -p /usr/share/fonts && cp "$face" /usr/share/fonts/
fi
exec "$@"
EOF
chmod +x "$WORK/private-fonts.sh"

# A private mount namespace as root, else as root of a user namespace of our own; else none.
namespace=()
if unshare -m true 2>"$WORK/unshare.err"; then
    namespace=(unshare -m)
elif unshare -rm true 2>>"$WORK/unshare.err"; then
    namespace=(unshare -rm)
fi
private_fonts() {
    "${namespace[@]}" "$WORK/private-fonts.sh" "$@"
}

# red_pixels PNG AREA — how many pixels of that area are the notice's pure red.
red_pixels() {
    convert "$1" -crop "$2" +repage -fill black +opaque red -fill white -opaque red \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}

# session FACE LOOK WHAT — the launcher with only FACE installed ("-": none): without timers
# the pending look stays, and its notice is compared with LOOK, the off-screen render in the
# same namespace; with timers, Install starts the installer once and the exit code is 0.
session() {
    local face=$1 look=$2 what=$3 at hide=()
    # Without a namespace nothing is hidden, and the launcher runs with this machine's fonts.
    ((${#namespace[@]} == 0)) || hide=("${namespace[@]}" "$WORK/private-fonts.sh" "$face")
    rm -f "$MEDIUM/started"
    launch_without_timers "${hide[@]}" "$MEDIUM/autorun"
    window=$(wait_window autorun)
    click "$window" 190 370
    box=$(wait_box "$window")
    screenshot root "$WORK/screen.png"
    at=$(geometry "$window" | sed 's/^[0-9]*x[0-9]*//')
    expect_eq "$(differing_pixels "$WORK/screen.png" "$look" "$notice" "$at")" 0 \
        "$what: notice pixels that differ from the render"
    send_close "$window"
    expect_exit 0 "$what: exit code after a close request"

    launch "${hide[@]}" "$MEDIUM/autorun"
    window=$(wait_window autorun)
    click "$window" 190 370
    expect_exit 0 "$what: exit code after Install"
    expect_starts 1 "$what: installer started once"
    [[ ! -s $WORK/app.err ]] || fail "$what: the launcher said something on stderr"
}

start_x 1024x768
make_medium

if ((${#namespace[@]} == 0)); then
    echo "NOT TESTED: hiding the fonts needs a private mount namespace, and unshare refused:" \
        "$(tr '\n' ' ' <"$WORK/unshare.err")"
    echo "Nothing hidden: this machine's font folders are left as they are."
    echo "Ran instead: the same session with the fonts this machine has."
    "$render_form" --pending "$WORK/pending.png"
    ((($(red_pixels "$WORK/pending.png" "$notice")) > 100)) || fail "the render's notice is not red"
    session - "$WORK/pending.png" "this machine's fonts"
    exit 77
fi
echo "namespace: ${namespace[*]}"

# No fonts: the carried face draws.
expect_eq "$(private_fonts - fc-list | wc -l)" 0 "faces fontconfig lists with the fonts hidden"
private_fonts - "$render_form" --pending "$WORK/carried.png"
red=$(red_pixels "$WORK/carried.png" "$notice")
((red > 100)) || fail "the notice drawn by the carried face has only $red red pixels"
echo "ok: the carried face's notice: $red red pixels"
session - "$WORK/carried.png" "no fonts"

# SimSun installed: it draws, and it is not the carried face.
"$rename_face" "/usr/share/fonts/truetype/arphic/uming.ttc#0" SimSun "$WORK/simsun.ttf"
expect_eq "$(private_fonts "$WORK/simsun.ttf" fc-list : family)" SimSun "the one face installed"
private_fonts "$WORK/simsun.ttf" "$render_form" --pending "$WORK/named.png"
red=$(red_pixels "$WORK/named.png" "$notice")
((red > 100)) || fail "the notice drawn by the installed SimSun has only $red red pixels"
differing=$(differing_pixels "$WORK/named.png" "$WORK/carried.png" "$notice" "+248+440")
((differing > 50)) || fail "the installed SimSun's notice is the carried face's ($differing pixels differ)"
echo "ok: the installed SimSun's notice: $red red pixels, $differing differ from the carried face's"
session "$WORK/simsun.ttf" "$WORK/named.png" "SimSun installed"

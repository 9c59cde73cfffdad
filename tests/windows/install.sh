#!/usr/bin/env bash
# Install under Wine, started from another folder that has a system\setup.exe of its own: the
# pending look is on the screen while WinExec waits for the installer to be ready; the
# installer beside the launcher starts once, in the folder the launcher was started in, with
# the command line as written and asked to stay hidden; the launcher then ends with 0.
source "$(dirname "$0")/lib.sh" "$@"

"$RENDER_FORM" --pending "$WORK/pending.png"
start_x 1024x768
make_medium
touch "$MEDIUM/system/hold.txt"
elsewhere=$WORK/elsewhere
mkdir -p "$elsewhere/system"
cp "$BUILD/tests/windows/standin_setup.exe" "$elsewhere/system/setup.exe"
launch_medium "$elsewhere"
locate_form "$(wait_form)"
click_at 190 370
expect_starts 1 "installer started, holding its start"

# While WinExec waits: outside the notice's line the pending look is the render's, pixel for
# pixel; the notice (GDI's text, not FreeType's) is red and stays inside the label.
areas=(639x439+0+0 639x20+0+461 247x22+0+439 240x22+399+439)
# pending_shown — the screen shows it outside the notice's line; differing says by how much.
pending_shown() {
    shot "$WORK/shown.png"
    differing=()
    for area in "${areas[@]}"; do
        differing+=("$(differing_pixels "$WORK/shown.png" "$WORK/pending.png" "$area")")
    done
    [[ ${differing[*]} == "0 0 0 0" ]]
}
within "$LIMIT" pending_shown || true
for i in "${!areas[@]}"; do
    expect_eq "${differing[$i]}" 0 "pending look differs from the render in ${areas[$i]}"
done
# red_pixels AREA — how many red pixels the screenshot has there (the last line: ImageMagick
# 7.1's -fx prints a line of its own before it).
red_pixels() {
    convert "$WORK/shown.png" -crop "$1" +repage -fx 'r>0.8 && g<0.35 && b<0.35' \
        -format '%[fx:round(mean*w*h)]' info: | tail -n 1
}
red=$(red_pixels 639x22+0+439)
red_in_label=$(red_pixels 152x22+248+439)
((red > 100)) || fail "the notice shows only $red red pixels"
expect_eq "$red_in_label" "$red" "red notice pixels inside the label (of $red)"

touch "$MEDIUM/system/release.txt"
expect_exit 0 "exit code after Install"
expect_starts 1 "installer started once"
record=$(head -n 1 "$MEDIUM/system/starts.txt" | tr -d '\r')
expect_eq "$(win_to_unix "$(sed -n 's/^cwd=\([^|]*\)|.*/\1/p' <<<"$record")")" "$elsewhere" \
    "the installer's working directory"
expect_eq "$(sed -n 's/.*|cmdline=\([^|]*\)|.*/\1/p' <<<"$record")" 'system\setup.exe' \
    "the installer's command line"
expect_eq "$(sed -n 's/.*|useshowwindow=\(.*\)|show=\(.*\)/\1 \2/p' <<<"$record")" "1 0" \
    "STARTUPINFO asks for SW_HIDE"
[[ -f $elsewhere/system/starts.txt ]] && fail "the installer of the current folder started"
echo "ok: the installer beside the launcher won over the current folder's"

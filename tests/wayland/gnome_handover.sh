#!/usr/bin/env bash
# The handover in a GNOME session, as the screen shows it: mutter headless with its XWayland,
# watched frame by frame through its screen cast, clicked through its remote desktop
# (gnome_handover.py). Three clicks each: the launcher on X11 with a GTK installer on X11 and one
# on Wayland, and the launcher on Wayland with a GTK installer on Wayland; and the launcher on X11
# with an X11 installer whose first frame takes 2 s after its map and says so, as GTK 4 setting
# up its renderer on a busy machine does. The installer comes 1 s after Install. In every click: the pending look shown, one start, exit 0, and never the
# bare desktop between the two windows; the X11 launcher still whole when the installer's first
# frame is on the screen (2 of 3 at least: a frame's timing is the compositor's), and gone soon
# after it, not a second later.
# Arguments: AUTORUN RENDER_FORM LATE_INSTALLER
set -euo pipefail
if [[ -z ${AUTORUN_HANDOVER_BUS:-} ]]; then
    AUTORUN_HANDOVER_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'fd limit' >&2)
fi
AUTORUN=$(realpath "${1:?usage: $0 AUTORUN RENDER_FORM}")
RENDER_FORM=$(realpath "${2:?usage: $0 AUTORUN RENDER_FORM LATE_INSTALLER}")
LATE_INSTALLER=$(realpath "${3:?usage: $0 AUTORUN RENDER_FORM LATE_INSTALLER}")
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/autorun-handover.XXXXXX")
source "$HERE/gnome_session.sh"
trap 'end_gnome_session; rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in mutter zenity Xwayland; do
    command -v $tool >/dev/null || fail "$tool is not installed (scripts/deps.sh test installs it)"
done

"$RENDER_FORM" "$WORK/ready.png"
"$RENDER_FORM" --pending "$WORK/pending.png"
convert "$WORK/ready.png" "$WORK/ready.ppm"
convert "$WORK/pending.png" "$WORK/pending.ppm"
mkdir "$WORK/installers"
for backend in x11 wayland; do
    printf '#!/bin/sh\necho $$ >>"$HANDOVER_PID"\nsleep 1\nGDK_BACKEND=%s exec zenity --info --text="The installer"\n' \
        "$backend" >"$WORK/installers/gtk-$backend"
    chmod +x "$WORK/installers/gtk-$backend"
done
printf '#!/bin/sh\necho $$ >>"$HANDOVER_PID"\nsleep 1\nexec "%s" 2000 3000 framed\n' "$LATE_INSTALLER" \
    >"$WORK/installers/slow-frame"
chmod +x "$WORK/installers/slow-frame"
export NO_AT_BRIDGE=1 # no accessibility bus: a process that would outlive the test
start_gnome_session "$WORK" x11 || fail "the session did not start"
echo "ran: $(mutter --version | head -n 1) headless with XWayland $DISPLAY, zenity $(zenity --version)"

mkdir "$WORK/out"
/usr/bin/python3 "$HERE/gnome_handover.py" "$WORK/out" 3 "$WORK/ready.ppm" "$WORK/pending.ppm" \
    "x11-gtk-x11:$AUTORUN:x11:$WORK/installers/gtk-x11" \
    "x11-gtk-wayland:$AUTORUN:x11:$WORK/installers/gtk-wayland" \
    "wayland-gtk-wayland:$AUTORUN:wayland:$WORK/installers/gtk-wayland" \
    "x11-slow-frame:$AUTORUN:x11:$WORK/installers/slow-frame" >"$WORK/clicks.csv" ||
    fail "the watch of the clicks failed"
/usr/bin/python3 - "$WORK/clicks.csv" "$WORK/out" <<'EOF'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
failed = []
def expect(ok, what, row):
    if not ok:
        frames = open(f"{sys.argv[2]}/{row['case']}-{row['click']}.log").read()
        failed.append(f"{row['case']}, click {row['click']}: {what}\n{frames}")
for r in rows:
    expect(r["exit"] == "0", f"exit {r['exit']}", r)
    expect(r["starts"] == "1", f"{r['starts']} starts of the installer", r)
    expect(r["pending_seen"] == "True", "the pending look never on the screen", r)
    expect(r["installer_ms"] != "", "the installer never on the screen", r)
    expect(r["empty_frames"] == "0", f"the bare desktop for {r['empty_ms']} ms "
           f"({r['empty_frames']} frames) before the installer", r)
    if r["case"].startswith("x11-") and r["gone_after_installer_ms"]:
        expect(float(r["gone_after_installer_ms"]) <= 500,
               f"the launcher stayed {r['gone_after_installer_ms']} ms over the installer", r)
for case in ("x11-gtk-x11", "x11-gtk-wayland", "x11-slow-frame"):
    mine = [r for r in rows if r["case"] == case]
    whole = sum(r["whole_at_installer"] == "True" for r in mine)
    if whole < 2:
        failed.append(f"{case}: the launcher whole at the installer's first frame in {whole} "
                      f"of {len(mine)} clicks: it ended before the installer was on the screen")
for r in rows:
    print(f"{r['case']}, click {r['click']}: installer on the screen {r['installer_ms']} ms after "
          f"the click, launcher whole then: {r['whole_at_installer']}, gone "
          f"{r['gone_after_installer_ms']} ms after it, exit {r['exit']}")
if failed:
    sys.exit("FAIL: " + "\nFAIL: ".join(failed))
print("ok: no bare desktop between the launcher and the installer, the X11 launcher whole at the "
      "installer's first frame and gone soon after it, one start and exit 0 in every click")
EOF

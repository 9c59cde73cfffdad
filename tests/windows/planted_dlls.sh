#!/usr/bin/env bash
# A DLL planted beside the launcher, as in a Downloads folder that a medium was extracted into,
# with Wine told to prefer such copies to its own: the launcher's window shows, and the planted
# uxtheme.dll (loaded when the first window is made) is never loaded. version.dll is loaded by
# Wine's own user32 as one of its imports, before any code of the launcher runs; Windows' user32
# does not import it, so this only says what Wine did with it (the planted copy answers user32 as
# a file without a version block would, so the launcher runs on).
source "$(dirname "$0")/lib.sh" "$@"

start_x 1024x768
planted=$BUILD/tests/windows/planted
# loaded DLL — what the planted copy recorded (the programs that loaded it), or nothing.
loaded() {
    if [[ -f $MEDIUM/$1.loaded ]]; then tr -d '\r' <"$MEDIUM/$1.loaded"; fi
}
for dll in uxtheme.dll version.dll; do
    rm -rf "$WORK/medium"
    make_medium
    cp "$planted/$dll" "$MEDIUM/"
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;uxtheme,version=n,b" launch_medium
    wait_form >/dev/null
    close_request
    expect_exit 0 "exit code with $dll planted"
    if [[ $dll == uxtheme.dll ]]; then
        expect_eq "$(loaded "$dll")" "" "programs that loaded the planted $dll"
    else
        by=$(loaded "$dll")
        echo "note: Wine's user32 imports $dll; the planted copy was loaded by: ${by:-nothing}" \
            "(WINE CANNOT SHOW this one: it is loaded before the launcher's first instruction)"
    fi
done

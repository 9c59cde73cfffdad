#!/usr/bin/env bash
# The Windows launcher of the medium that medium.sh made, run from its extracted tree under Wine
# (the kit of tests/windows): signed as it is, the window shows the packager's artwork, pixel for
# pixel as the render with that artwork, and Install starts system\setup.exe once.
# Where 32-bit programs cannot run, the x86_64 build with the same artwork takes its place.
# usage: windows.sh MEDIUM_BUILD_DIR WINDOWS_BUILD_DIR PREFIX
MEDIUM_BUILD=$(realpath "$1")
shift
source "$(dirname "$0")/../windows/lib.sh" "$@" "$MEDIUM_BUILD/linux/render_form"
[[ -d $MEDIUM_BUILD/extracted ]] || fail "no medium in $MEDIUM_BUILD/extracted: medium.sh makes it"

MEDIUM=$WORK/medium
cp -R "$MEDIUM_BUILD/extracted" "$MEDIUM"
# The medium's launcher is signed: without its signature it is the i686 build with the artwork.
osslsigncode remove-signature -in "$MEDIUM/autorun.exe" -out "$WORK/unsigned.exe" >/dev/null ||
    fail "the medium's autorun.exe carries no signature"
cmp -s "$WORK/unsigned.exe" "$MEDIUM_BUILD/windows/i686/autorun.exe" ||
    fail "the medium's autorun.exe is not the i686 build with the artwork"
[[ $ARCH == i686 ]] || cp "$MEDIUM_BUILD/windows/$ARCH/autorun.exe" "$MEDIUM/autorun.exe"
# The tests' stand-in, a PE that notes each start in system/starts.txt.
cp "$BUILD/tests/windows/standin_setup.exe" "$MEDIUM/system/setup.exe"
"$RENDER_FORM" "$WORK/expected.png"

start_x 1024x768
launch_medium
locate_form "$(wait_form)"
expect_form_shows "$WORK/expected.png" "pixels differing from the render with the packager's artwork"
click_at 190 370
expect_exit 0 "exit code after Install"
expect_starts 1 "installer started once"
expect_eq "$(head -n 1 "$MEDIUM/system/starts.txt" | tr -d '\r' |
    sed -n 's/.*|cmdline=\([^|]*\)|.*/\1/p')" 'system\setup.exe' "the installer's command line"

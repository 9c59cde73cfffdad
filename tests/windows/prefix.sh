#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests of this run share (once per run: later scripts only
# start programs in it), with Mono and Gecko installs turned off, after every Wine server of an
# earlier run of the prefix has ended. Runs the PE32 the way WAY says (native, emulated or
# stand-in, see wine.sh; as this machine allows when not given) and fails when it cannot: the
# test names say which way. Records the build and the way for the other scripts.
# Usage: prefix.sh WINDOWS_BUILD_DIR PREFIX [WAY]
set -euo pipefail
WINDOWS_BUILD=$(realpath "$1")
WINE_HOME=$(realpath -m "$2")
source "$(dirname "$0")/wine.sh"
way=${3:-$(pe32_way "$WINDOWS_BUILD")}
export WINEPREFIX=$WINE_HOME/prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all

if [[ $way == emulated ]] && ! emulating; then
    end_wineservers "$WINEPREFIX"
    # Made in the namespace where i386 programs run: 64-bit Wine fills the prefix's 32-bit half
    # (syswow64) with 32-bit Wine, which otherwise fails without a word.
    emulation_command "$(qemu_of "$WINDOWS_BUILD")"
    exec "${EMULATION[@]}" bash "$0" "$WINDOWS_BUILD" "$WINE_HOME" "$way"
fi
end_wineservers "$WINEPREFIX"
rm -rf "$WINE_HOME" && mkdir -p "$WINE_HOME"
# No display is needed to make a prefix.
unset DISPLAY
start=$(date +%s%N)
/usr/lib/wine/wine64 wineboot -i >"$WINE_HOME/wineboot.log" 2>&1 || {
    echo "FAIL: wineboot ended with $?: $(tail -n 5 "$WINE_HOME/wineboot.log")" >&2
    exit 1
}
wineserver -w
echo "prefix made in $(( ($(date +%s%N) - start) / 1000000 )) ms: $WINEPREFIX"

arch=x86_64
if [[ $way != stand-in ]]; then
    [[ $(runnable_arch "$WINDOWS_BUILD" 2>"$WINE_HOME/why") == i686 ]] ||
        { echo "FAIL: the PE32 was to run $way here: $(cat "$WINE_HOME/why")" >&2; exit 1; }
    arch=i686
fi
# The scripts copy the prefix; its own server has nothing left to serve.
forget_wineserver "$WINEPREFIX"
echo "$arch" >"$WINE_HOME/arch"
echo "$way" >"$WINE_HOME/way"
echo "the Windows tests run the $arch build: $(wine_name "$arch" "$way")"

#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests of this run share (once per run: later scripts only
# start programs in it), with Mono and Gecko installs turned off, and finds out which build this
# machine runs: the PE32 under 32-bit Wine where 32-bit programs can run, else the PE32+ under
# 64-bit Wine. Says which, and why. Usage: prefix.sh WINDOWS_BUILD_DIR PREFIX
set -euo pipefail
WINDOWS_BUILD=$(realpath "$1")
WINE_HOME=$2
source "$(dirname "$0")/wine.sh"
rm -rf "$WINE_HOME" && mkdir -p "$WINE_HOME"
export WINEPREFIX=$WINE_HOME/prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
# No display is needed to make a prefix.
unset DISPLAY
start=$(date +%s%N)
/usr/lib/wine/wine64 wineboot -i >"$WINE_HOME/wineboot.log" 2>&1 || {
    cat "$WINE_HOME/wineboot.log" >&2
    exit 1
}
wineserver -w
echo "prefix made in $(( ($(date +%s%N) - start) / 1000000 )) ms: $WINEPREFIX"

runnable_arch "$WINDOWS_BUILD" 2>&1 >"$WINE_HOME/arch"
arch=$(cat "$WINE_HOME/arch")
echo "the Windows tests run the $arch build: $(wine_name "$arch")"

# Which Wine runs which build. 32-bit Windows programs need 32-bit Wine, whose loader is a
# 32-bit Linux program; some kernels refuse those, and there the x86_64 build runs instead.

# wine_for ARCH — the Wine loader for that build.
wine_for() {
    if [[ $1 == i686 ]]; then echo wine; else echo /usr/lib/wine/wine64; fi
}

wine_name() {
    if [[ $1 == i686 ]]; then echo "PE32 under 32-bit Wine"; else echo "PE32+ under 64-bit Wine"; fi
}

# runnable_arch WINDOWS_BUILD_DIR — i686 when the i686 probe really runs under 32-bit Wine
# (it says 2 for its usage), else x86_64, with a line on stderr saying why. WINEPREFIX must be
# a prefix made by 64-bit Wine.
runnable_arch() {
    local code=0 said
    said=$(timeout 60 wine "$1/i686/tests/windows/winprobe.exe" 2>&1) || code=$?
    wineserver -k 2>/dev/null || true
    if [[ $code == 2 ]]; then
        echo i686
    else
        echo "32-bit programs do not run on this machine (wine said: $(tail -n 1 <<<"$said"))" >&2
        echo x86_64
    fi
}

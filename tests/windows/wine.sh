# Which Wine runs which build. 32-bit Windows programs need 32-bit Wine, whose loader is a
# 32-bit Linux program; some kernels refuse those, and there the x86_64 build runs instead.

# wine_for ARCH — the Wine loader for that build.
wine_for() {
    if [[ $1 == i686 ]]; then echo wine; else echo /usr/lib/wine/wine64; fi
}

wine_name() {
    if [[ $1 == i686 ]]; then echo "PE32 under 32-bit Wine"; else echo "PE32+ under 64-bit Wine"; fi
}

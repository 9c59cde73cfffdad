#!/usr/bin/env bash
# Both Windows executables, looked at without running them: machine type, a GUI program, only
# DLLs every Windows has among the imports (no C++, gcc or pthread runtime DLL), and the
# resources inside (icon, definition, pictures, version block, manifest), and what makes the
# system's exploit mitigations apply (a movable image that keeps its relocations, no executable
# data, and on x86_64 the whole 64-bit address space to move in). Also prints the size.
# Usage: static_check.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
expect_eq() {
    [[ $1 == "$2" ]] || fail "$3: expected '$2', got '$1'"
    echo "ok: $3: $1"
}
# SHELL32 is loaded only for the start that asks for consent, never at every start.
allowed="ADVAPI32.dll GDI32.dll KERNEL32.dll msvcrt.dll USER32.dll"
while read -r arch format magic; do
    exe=$build/$arch/autorun.exe
    [[ -f $exe ]] || fail "$exe is missing: run ./build-windows.sh"
    headers=$("$arch-w64-mingw32-objdump" -p "$exe")
    expect_eq "$(sed -n 's/.*file format \(.*\)/\1/p' <<<"$headers" | head -n 1)" "$format" "$arch file format"
    expect_eq "$(awk '/^Magic/ { print $2 }' <<<"$headers")" "$magic" "$arch optional header magic"
    expect_eq "$(awk '/^Subsystem/ { print $2 }' <<<"$headers")" 00000002 "$arch subsystem (Windows GUI)"
    for dll in $(awk '/DLL Name:/ { print $3 }' <<<"$headers"); do
        [[ " ${allowed,,} " == *" ${dll,,} "* ]] || fail "$arch imports $dll"
    done
    echo "ok: $arch imports only: $(awk '/DLL Name:/ { printf "%s ", $3 }' <<<"$headers")"
    # Loaded at a random place each start (DYNAMIC_BASE 0x40), its data never run (NX_COMPAT
    # 0x100), on x86_64 anywhere in 64 bits (HIGH_ENTROPY_VA 0x20); moving it needs its
    # relocations, which stripping must not take (RELOCS_STRIPPED 0x1).
    dll_flags=$((16#$(awk '/^DllCharacteristics/ { print $2 }' <<<"$headers")))
    wanted=$((0x40 | 0x100))
    [[ $arch == x86_64 ]] && wanted=$((wanted | 0x20))
    (((dll_flags & wanted) == wanted)) ||
        fail "$arch DllCharacteristics $(printf 0x%x "$dll_flags") lacks $(printf 0x%x $((wanted & ~dll_flags)))"
    echo "ok: $arch DllCharacteristics: $(printf 0x%x "$dll_flags")"
    characteristics=$(awk '/^Characteristics/ { print $2 }' <<<"$headers")
    ((!(characteristics & 0x1))) || fail "$arch has its relocations stripped ($characteristics)"
    relocations=$(awk '/Base Relocation Directory/ { print $4 }' <<<"$headers")
    ((16#${relocations:-0} > 0)) || fail "$arch has no base relocations"
    sections=$("$arch-w64-mingw32-objdump" -h "$exe" | awk '/^ *[0-9]+ / { name = $2; next }
        name { print name ":" $0; name = "" }')
    grep -q '^\.reloc:' <<<"$sections" || fail "$arch has no .reloc section"
    echo "ok: $arch keeps its relocations: .reloc, $((16#$relocations)) bytes"
    # objdump calls a section without the write flag READONLY, and one it may run CODE.
    writable_code=$(awk -F: '/CODE/ && !/READONLY/ { printf "%s ", $1 }' <<<"$sections")
    [[ -z $writable_code ]] || fail "$arch has writable and executable sections: $writable_code"
    echo "ok: $arch has no section both writable and executable"
    resources=$("$arch-w64-mingw32-windres" -i "$exe" -O rc 2>/dev/null)
    listed=$(grep -o 'Type: [a-z0-9 ]*\|Name: [^ ]*' <<<"$resources" | tr '\n' ' ')
    for wanted in 'Type: group icon Name: "MAINICON"' 'Name: "TFORM1"' 'Name: "BACKGROUND.JPG"' \
        'Name: "INSTALL-PRESSED.JPG"' 'Name: "FONT_SONG"' 'Type: version' 'Type: 24'; do
        [[ $listed == *"$wanted"* ]] || fail "$arch lacks the resource: $wanted (has: $listed)"
    done
    echo "ok: $arch resources: $listed"
    # windres prints it as quoted lines with quotes doubled.
    manifest=$(sed -n '/^1 24/,/^END/p' <<<"$resources" | sed 's/^ *"//; s/\\n"$//; s/""/"/g')
    [[ $manifest == *'level="asInvoker"'* ]] || fail "$arch manifest lacks level=\"asInvoker\""
    [[ $manifest != *dpiAware* ]] || fail "$arch manifest declares DPI awareness"
    # The current common controls are the failure box's alone, not loaded at every start.
    [[ $manifest != *Common-Controls* ]] || fail "$arch manifest loads the common controls at start"
    box=$(sed -n '/^100 24/,/^END/p' <<<"$resources" | sed 's/^ *"//; s/\\n"$//; s/""/"/g')
    for wanted in 'Microsoft.Windows.Common-Controls' 'version="6.0.0.0"'; do
        [[ $box == *"$wanted"* ]] || fail "$arch failure box's manifest lacks $wanted"
    done
    echo "ok: $arch manifest: asInvoker, no DPI awareness; common controls 6 for the failure box"
    size=$(stat -c %s "$exe")
    echo "size of $arch autorun.exe (stripped): $((size / 1024)) KB"
    # The one that ships fits in 512 KB with this tree's artwork: a runtime piece or a library's
    # unused half slipping back into the link shows here, not on a user's medium.
    if [[ $arch == i686 ]] && ((size > 512 * 1024)); then
        fail "i686 autorun.exe is $((size / 1024)) KB, more than 512 KB"
    fi
done <<'BUILDS'
i686 pei-i386 010b
x86_64 pei-x86-64 020b
BUILDS

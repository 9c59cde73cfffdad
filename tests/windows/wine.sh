# Which Wine runs which build, and how. 32-bit Windows programs need 32-bit Wine, whose loader is
# a 32-bit Linux program; some kernels run none. There the PE32 runs under QEMU's user-mode
# emulator for i386 (fetched by scripts/qemu-windows.sh into WINDOWS_BUILD_DIR/emulator), which
# the kernel is told to use for i386 programs in a user and mount namespace of the test's own
# only; where not even that can be had, the x86_64 build stands in for it under 64-bit Wine.
#
# The three ways the PE32 can be run here, as the tests name them:
#   native     the PE32 under 32-bit Wine, run by the kernel
#   emulated   the PE32 under 32-bit Wine, whose i386 code QEMU runs (in a namespace)
#   stand-in   the PE32+ under 64-bit Wine, in the PE32's place

# wine_for ARCH — the Wine loader for that build.
wine_for() {
    if [[ $1 == i686 ]]; then echo wine; else echo /usr/lib/wine/wine64; fi
}

# wine_name ARCH [WAY] — what runs, in words.
wine_name() {
    case $1/${2:-} in
        i686/emulated) echo "PE32 under 32-bit Wine, emulated: QEMU's i386 user-mode emulator in a namespace of this test" ;;
        i686/*) echo "PE32 under 32-bit Wine, native" ;;
        x86_64/stand-in) echo "PE32+ under 64-bit Wine, standing in for the PE32, which cannot run here" ;;
        *) echo "PE32+ under 64-bit Wine" ;;
    esac
}

# qemu_of WINDOWS_BUILD_DIR — where scripts/qemu-windows.sh leaves the emulator.
qemu_of() {
    echo "$1/emulator/root/usr/bin/qemu-i386"
}

# What the kernel hands to the emulator: ELF, 32-bit, little-endian, executables and shared
# objects for the i386 (as Debian registers it for qemu-i386).
I386_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
I386_MASK='\xff\xff\xff\xff\xff\xfe\xfe\xfc\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
EMULATION_ENTRY=autorun-i386

# emulating — whether this process is in a namespace where i386 programs run through QEMU.
emulating() {
    [[ -e /proc/sys/fs/binfmt_misc/$EMULATION_ENTRY ]]
}

# emulation_command QEMU — sets EMULATION to the command that runs what follows it in a user
# and mount namespace of its own (the network and everything else shared: the X server and
# Wine's server are reached as outside), where the kernel's handler for i386 programs is QEMU.
# The F flag opens the emulator at registration, so it need not be reachable by path from the
# programs it runs. Nothing is registered outside. It says so and ends with 125 when the kernel
# allows no such namespace.
emulation_command() {
    EMULATION=(unshare --user --map-root-user --mount -- bash -c '
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null &&
            echo ":$1:M::$2:$3:$4:F" >/proc/sys/fs/binfmt_misc/register || {
            echo "FAIL: no user namespace with a binfmt_misc of its own for QEMU here" >&2
            exit 125
        }
        shift 4
        exec "$@"' bash "$EMULATION_ENTRY" "$I386_MAGIC" "$I386_MASK" "$1")
}

# emulated QEMU COMMAND... — COMMAND run so (see emulation_command).
emulated() {
    emulation_command "$1"
    shift
    "${EMULATION[@]}" "$@"
}

# pe32_way WINDOWS_BUILD_DIR — how this machine can run the PE32: native, emulated or stand-in
# (see above), with a line on stderr saying why when it is not native. Asks 32-bit Wine's own
# loader for its version, which needs no prefix.
pe32_way() {
    local qemu
    qemu=$(qemu_of "$1")
    if timeout 60 /usr/lib/wine/wine --version >/dev/null 2>&1; then
        echo native
    elif [[ -x $qemu ]] && emulated "$qemu" timeout 60 /usr/lib/wine/wine --version >/dev/null 2>&1; then
        echo "32-bit programs do not run on this kernel: QEMU runs them" >&2
        echo emulated
    else
        if [[ -x $qemu ]]; then
            echo "32-bit programs do not run on this kernel, and it gives no namespace for QEMU to run them" >&2
        else
            echo "32-bit programs do not run on this kernel, and there is no emulator in $(dirname "$qemu"): ./build-windows.sh fetches it" >&2
        fi
        echo stand-in
    fi
}

# running PID — whether that process is still there (an ended one left unreaped counts as gone).
running() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) && [[ $state != Z ]]
}

# end_wineservers PREFIX — every Wine server of that prefix has ended, within 30 seconds; asked
# to end first. A server stays up for seconds after its last program (and for as long as a
# program of an aborted run hangs on); one still up when the prefix is made again can be
# reached through the new prefix, whose folder may get the old one's inode, and would serve it
# from the prefix that was removed.
end_wineservers() {
    local pid waiting=()
    forget_wineserver "$1"
    # A server started in another run's namespace hides its environment and is passed over
    # quietly: wineserver -k above has already reached the one that serves this prefix.
    for pid in $(pgrep '^wineserver'); do
        { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$1" && waiting+=("$pid")
    done
    ((${#waiting[@]})) || return 0
    echo "waiting for the Wine server of an earlier run to end: ${waiting[*]}"
    kill -TERM "${waiting[@]}" 2>/dev/null || true
    for _ in $(seq 300); do
        for pid in "${!waiting[@]}"; do
            running "${waiting[$pid]}" || unset "waiting[$pid]"
        done
        ((${#waiting[@]})) || return 0
        sleep 0.1
    done
    echo "FAIL: the Wine server of an earlier run did not end within 30 s: ${waiting[*]}" >&2
    return 1
}

# forget_wineserver PREFIX — that prefix's Wine server has ended, and the folder it kept in the
# system's temporary directory (a lock file, in a folder named for the prefix's device and
# inode) is gone, with the folder holding it where that is left empty.
forget_wineserver() {
    local name dir
    [[ -d $1 ]] || return 0
    name=server-$(stat -c %D "$1")-$(printf %x "$(stat -c %i "$1")")
    WINEPREFIX=$1 wineserver -k 2>/dev/null || true
    WINEPREFIX=$1 timeout 30 wineserver -w 2>/dev/null || true
    for dir in "${TMPDIR:-/tmp}"/wine-*/"$name" /tmp/wine-*/"$name" "/tmp/.wine-$(id -u)/$name"; do
        [[ -d $dir ]] || continue
        rm -rf "$dir"
        rmdir "$(dirname "$dir")" 2>/dev/null || true
    done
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

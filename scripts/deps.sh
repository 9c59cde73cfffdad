#!/usr/bin/env bash
# Makes sure the Debian packages a step needs are installed: installs what is missing when run as
# root, otherwise names it and stops. Usage: scripts/deps.sh build|test|bench|fuzz|fonts|windows|medium|display ...
# scripts/deps.sh --llvm prints the LLVM version that the versioned packages below are taken from.
set -euo pipefail

# LLVM's packages carry their version in their names, and each release offers others (Debian 12
# 14, Debian 13 19): the one the release's unversioned clang stands for, asked from apt's lists,
# fetched first where a fresh machine has none yet; or, without lists and root, one installed.
llvm_version() {
  local version
  version=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  if [[ -z $version && $(id -u) -eq 0 ]]; then
    echo "deps.sh: apt-get update (the package lists, to find this release's LLVM)" >&2
    apt-get update >&2
    version=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  fi
  [[ -n $version ]] || version=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' 'libunwind-*-dev' 2>/dev/null |
    sed -n 's/^ii *libunwind-\([0-9][0-9]*\)-dev$/\1/p' | sort -n | tail -n 1)
  [[ -n $version ]] || { echo "deps.sh: no LLVM version known here: run 'apt-get update' as root once" >&2; exit 1; }
  echo "$version"
}
[[ ${1:-} == --llvm ]] && { llvm_version; exit 0; }

declare -A needs=(
  # Compilers, the window systems (X11; Wayland's headers and protocol files, its library being
  # loaded at run time), pictures and text; libpng only for the render tool; python3 writes the
  # third-party notices (tools/notices.py). No font: the launcher carries its own faces
  # (resources/fonts/). X11 is XCB alone, linked in from these packages' static archives (with
  # libXau's and libXdmcp's, which libxcb1-dev brings): RandR, SYNC, Damage and X-Resource for
  # the monitor and the wait after Install, the cursor library for the theme's hand and what it
  # needs (RENDER, its utilities, images, shared memory, xcb-util), XFIXES to name the hand.
  # libx11-dev is for the tests' own X tools (tests/tools/), which use Xlib.
  [build]="g++ cmake make pkg-config python3 libwayland-dev wayland-protocols libx11-dev libxcb1-dev libxcb-randr0-dev libxcb-sync-dev libxcb-damage0-dev libxcb-res0-dev libxcb-xfixes0-dev libxcb-cursor-dev libxcb-render0-dev libxcb-render-util0-dev libxcb-image0-dev libxcb-shm0-dev libxcb-util-dev libjpeg62-turbo-dev libunwind-@LLVM@-dev libfreetype-dev libfontconfig-dev libpng-dev"
  # A real X server, clicks, a window manager, screenshots, libjpeg's own decoder to compare with,
  # valgrind's memcheck, pgrep to see whether an installer still runs; XTEST and Composite for
  # the tool that times a click and keeps the window's picture past its end; fvwm, a window manager
  # that gives new windows no keyboard; a compositing manager (xcompmgr), which shows a window only
  # once it is drawn; xrandr, for screens of two monitors; a Ming face with screen strikes,
  # fontTools to install it as SimSun, and fontconfig's own lister, for the font tests; a
  # compositor (weston, with XWayland) for the pending look; a reader of Windows executables for
  # the medium's version block, and strace to see that signing stays off the network; sway
  # (headless) and grim, its screenshots, for the launcher as a Wayland client; mutter, headless,
  # in a D-Bus session with PipeWire, its screen read through GStreamer from Python (gdbus to
  # see it up); zenity, a GTK installer, and NumPy to judge its frames, for the handover.
  [test]="libgtest-dev xvfb xauth xdotool openbox x11-utils imagemagick libjpeg-turbo-progs valgrind procps libxtst-dev libxcomposite-dev fvwm xcompmgr x11-xserver-utils fonts-arphic-uming python3-fonttools fontconfig weston xwayland python3-pefile strace sway grim mutter dbus-daemon pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-plugins-base gir1.2-gstreamer-1.0 gir1.2-gst-plugins-base-1.0 python3-gi zenity python3-numpy libglib2.0-bin"
  # What resources/fonts/subset.py cuts the carried faces from, and with (with the build step).
  [fonts]="python3-fonttools fonts-noto-cjk fonts-dejavu-core"
  [bench]="xvfb libxdamage-dev libxfixes-dev libxtst-dev libsdl2-dev python3-tk python3-pil python3-pil.imagetk binutils valgrind strace sway grim"
  # libFuzzer with the sanitizers, and the symbolizer for readable crash reports (fuzz/run.sh).
  [fuzz]="clang-@LLVM@ libclang-rt-@LLVM@-dev llvm-@LLVM@"
  # The Windows build: the mingw-w64 cross compilers (Windows threads, all linked statically),
  # nasm for libjpeg-turbo's SIMD code and dpkg-dev to unpack its Debian source; Wine (32- and
  # 64-bit) on Xvfb to run it, with clicks, screenshots and window properties for the tests and
  # GoogleTest's sources to build it for Windows.
  [windows]="cmake make g++ g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 nasm dpkg-dev wine wine64 wine32:i386 xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick libgtest-dev"
  # start.sh without a display: a virtual X server to run the launcher on, and a screenshot tool.
  [display]="xvfb xauth imagemagick"
  # make-medium.sh: the disc image (Joliet and Rock Ridge), iconv for a UTF-16 autorun.inf, and
  # Authenticode signing with the key checked by openssl first.
  [medium]="xorriso libc-bin osslsigncode openssl"
  # bench/handover.sh: mutter on Xvfb (GLX, Mesa's software GL), a GTK installer, its bus, tools.
  [handover]="xvfb mutter libgl1-mesa-dri zenity dbus-daemon xdotool x11-utils x11-xserver-utils imagemagick gcc libc6-dev libx11-dev libxext-dev python3"
  # bench/gnome_handover.sh: a GNOME session headless (mutter with XWayland, its screen cast and
  # remote desktop through PipeWire), GTK installers, numpy to look at every frame.
  [gnome-handover]="mutter xwayland zenity dbus-daemon libglib2.0-bin pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-plugins-base gir1.2-gstreamer-1.0 gir1.2-gst-plugins-base-1.0 python3-gi python3-numpy x11-utils imagemagick gcc libc6-dev libx11-dev"
)

wanted=()
for step in "$@"; do
  [[ -n "${needs[$step]:-}" ]] || { echo "deps.sh: unknown step '$step'" >&2; exit 2; }
  read -r -a list <<<"${needs[$step]}"
  wanted+=("${list[@]}")
done

[[ ${wanted[*]} == *@LLVM@* ]] && { llvm=$(llvm_version); wanted=("${wanted[@]//@LLVM@/$llvm}"); }
# Steps share packages: each is looked at and named once.
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | awk '!seen[$0]++')
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
# A fresh machine takes minutes and hundreds of megabytes here: say what comes, and let apt show
# each package as it is fetched, unpacked and set up.
echo "deps.sh: installing ${#missing[@]} Debian packages for $*: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# Packages of another architecture (32-bit Wine) need it known to dpkg first.
for pkg in "${missing[@]}"; do
  arch=${pkg#*:}
  [[ $arch == "$pkg" ]] && continue
  dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
done
if [[ ${missing[*]} == *:i386* ]]; then
  echo "deps.sh: where this kernel runs no 32-bit programs, the setup of i386 packages that run one" \
    "(glib's module cache) prints 'Exec format error': harmless, the Windows tests then run 32-bit" \
    "Wine under QEMU's emulator (docs/windows.md)" >&2
fi
echo "deps.sh: step 1 of 2: apt-get update (the package lists)" >&2
apt-get update
echo "deps.sh: step 2 of 2: apt-get install (${#missing[@]} packages and what they need)" >&2
apt-get install -y --no-install-recommends -o Dpkg::Progress-Fancy=0 "${missing[@]}"
echo "deps.sh: installed ${missing[*]}" >&2

#!/usr/bin/env bash
# Fetches QEMU's user-mode emulator for i386 and unpacks it into build/windows/emulator/, for the
# Windows tests on machines whose kernel runs no 32-bit programs: there the shipped PE32 runs
# under 32-bit Wine through the emulator (tests/windows/wine.sh). Debian's own package, 10.x or
# later (Debian 12's 7.2 is far too slow and cannot map Wine's shared data): the release's own
# where it is that new (Debian 13), else bookworm-backports', fetched with an apt configuration
# of its own under the build folder, so the system's sources and package lists stay as they
# are. Nothing is installed or registered for the system. Kept behind a stamp: the next run
# fetches nothing. Prints the emulator's path.
set -euo pipefail
cd "$(dirname "$0")/.."
home=${AUTORUN_WINDOWS_BUILD:-$PWD/build/windows}/emulator
qemu=$home/root/usr/bin/qemu-i386
package=qemu-user
suite=bookworm-backports
recipe=$(sha256sum "$0" | cut -c1-16)
if [[ -x $qemu && -f $home/stamp && $(cut -d' ' -f2 "$home/stamp") == "$recipe" ]]; then
  echo "$qemu"
  exit 0
fi

rm -rf "$home" && mkdir -p "$home/apt/state/lists/partial" "$home/apt/cache/archives/partial"
own=$(apt-cache policy "$package" 2>/dev/null | sed -n 's/^ *Candidate: \([0-9]*:\)\{0,1\}\([0-9]*\)\..*/\2/p')
if [[ -n $own ]] && ((own >= 10)); then
  echo "== $package $own.x of this release, for the PE32 under emulation" >&2
  (cd "$home" && apt-get -qq -o APT::Sandbox::User="$(id -un)" download "$package" >&2)
else
  # Debian's mirror as the system's sources name it, with the system's archive keys.
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
    grep -m1 '/debian/$' || echo http://deb.debian.org/debian/)
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" \
    >"$home/apt/sources.list"
  apt=(-o Dir::Etc::SourceList="$home/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State="$home/apt/state" -o Dir::Cache="$home/apt/cache" -o APT::Sandbox::User="$(id -un)")
  echo "== $package from $suite, for the PE32 under emulation" >&2
  apt-get "${apt[@]}" -qq update >&2
  (cd "$home" && apt-get "${apt[@]}" -qq download "$package/$suite" >&2)
fi
deb=$(find "$home" -maxdepth 1 -name "${package}_*.deb" | head -n 1)
[[ -n $deb ]] || { echo "qemu-windows.sh: apt-get gave no $package" >&2; exit 1; }
# Only the one emulator of the forty it holds, and its licence.
mkdir -p "$home/root"
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$home/root" ./usr/bin/qemu-i386 \
  "./usr/share/doc/$package/copyright"
[[ -x $qemu ]] || { echo "qemu-windows.sh: $package has no qemu-i386" >&2; exit 1; }
echo "$(dpkg-deb -f "$deb" Version) $recipe" >"$home/stamp"
# The lists and the package are not needed once it is unpacked.
rm -rf "$home/apt" "$deb"
echo "$qemu"

#!/usr/bin/env bash
# Builds libjpeg-turbo (the version-62 interface) as a static library for one Windows target,
# from Debian's own source package, with its SIMD code where nasm can build it. Kept in
# build/windows/deps/<arch>/ behind a stamp, so the next run builds nothing.
# Usage: scripts/libjpeg-windows.sh i686|x86_64
set -euo pipefail
cd "$(dirname "$0")/.."
arch=$1
root=$PWD
prefix=$root/build/windows/deps/$arch
sources=$root/build/windows/deps/source

# The stamp names the source version and this recipe: a new Debian release or a change here
# rebuilds.
recipe=$(sha256sum "$0" | cut -c1-16)
version=$(cat "$sources/version" 2>/dev/null || true)
if [[ -n $version && -f $prefix/stamp && $(cat "$prefix/stamp") == "$version $recipe" ]]; then
  exit 0
fi

# Debian's source of libjpeg-turbo, fetched once: a deb-src entry for the mirrors already
# configured is added when there is none.
has_deb_src() {
  apt-get indextargets --format '$(TARGET_OF)' 2>/dev/null | grep -qx deb-src
}
if [[ ! -f $sources/version ]]; then
  if ! has_deb_src; then
    [[ $(id -u) -eq 0 ]] || {
      echo "libjpeg-windows.sh: no deb-src entry; run as root once to add one" >&2
      exit 1
    }
    list=/etc/apt/sources.list.d/autorun-deb-src.sources
    # Each deb822 stanza of binary packages again, for sources (same mirror, suites, keys).
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ $f == "$list" ]] && continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*deb([ \n]|$)/ { sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done >"$list"
    # One-line lists: each deb line again as deb-src.
    if [[ -f /etc/apt/sources.list ]]; then
      sed -n 's/^deb\(\s\)/deb-src\1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/autorun-deb-src.list
    fi
    while pgrep -x apt-get >/dev/null || pgrep -x dpkg >/dev/null; do sleep 2; done
    apt-get update -qq
  fi
  rm -rf "$sources" && mkdir -p "$sources"
  if (cd "$sources" && apt-get source -qq -o APT::Sandbox::User=root libjpeg-turbo >/dev/null 2>"$sources.log"); then
    echo "== libjpeg-turbo's source: apt-get source"
  else
    # Some mirrors serve a release's source tarballs but not its .dsc files (Debian 13's, here),
    # so apt-get source fails where the tarballs are there: each file the Sources index names
    # is fetched by apt with its checksum checked, and unpacked with Debian's patches applied
    # in the order of their series, as dpkg-source would.
    echo "== libjpeg-turbo's source: apt-get source failed ($(grep -m1 '^E:' "$sources.log" || echo "no reason given"));" \
      "the tarballs the Sources index names instead, checksums checked, Debian's patches applied"
    rm -rf "$sources" && mkdir -p "$sources"
    apt-get source --print-uris -qq libjpeg-turbo | tr -d "'" | while read -r uri file _ hash; do
      [[ $file == *.dsc ]] && continue
      /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "$uri" "$sources/$file" "$hash" >/dev/null
    done
    orig=$(find "$sources" -maxdepth 1 -name 'libjpeg-turbo_*.orig.tar.*' | head -n1)
    debian=$(find "$sources" -maxdepth 1 -name 'libjpeg-turbo_*.debian.tar.*' | head -n1)
    [[ -n $orig && -n $debian ]] || { echo "libjpeg-windows.sh: the Sources index gave no tarballs" >&2; exit 1; }
    upstream=$(basename "$orig" | sed 's/^libjpeg-turbo_\(.*\)\.orig\.tar\..*/\1/')
    tree=$sources/libjpeg-turbo-$upstream
    mkdir -p "$tree"
    tar -xf "$orig" -C "$tree" --strip-components=1
    tar -xf "$debian" -C "$tree"
    if [[ -f $tree/debian/patches/series ]]; then
      sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$tree/debian/patches/series" | while read -r name _; do
        patch -s -p1 -d "$tree" <"$tree/debian/patches/$name"
      done
    fi
  fi
  dir=$(find "$sources" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
  [[ -n $dir ]] || { echo "libjpeg-windows.sh: apt-get source gave no libjpeg-turbo" >&2; exit 1; }
  ln -sfn "$(basename "$dir")" "$sources/tree"
  basename "$dir" >"$sources/version"
  version=$(cat "$sources/version")
fi

echo "== libjpeg-turbo ($version) for $arch-w64-mingw32"
rm -rf "$prefix"
# Only the decoder reaches the launcher, and it is built for size: its hot loops (IDCT, colour
# conversion, upsampling) are the SIMD code, which the C optimisation level does not touch.
# NO_GETENV: the environment does not steer the decoder, and sscanf with its number parsers
# stays out. Its messages are formatted by msvcrt's own printf, not by the mingw one with
# floating point the launcher never prints.
flags="-ffunction-sections -fdata-sections -DNO_GETENV -D__USE_MINGW_ANSI_STDIO=0"
# On i686 its errors leave by longjmp, which there walks only the registered exception
# handlers, and never by a C++ exception, so the DWARF unwind tables are dead weight; without
# them the linker drops what the decoder never calls (the encoder's SIMD code and tables that
# the SIMD dispatch names). x86_64's longjmp unwinds frame by frame with the tables: kept there.
[[ $arch == i686 ]] && flags+=" -fno-asynchronous-unwind-tables -fno-unwind-tables"
cmake -S "$sources/tree" -B "$prefix/build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$arch-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_C_FLAGS="$flags" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF \
  -DWITH_SIMD=ON -DREQUIRE_SIMD=OFF -DCMAKE_ASM_NASM_COMPILER=nasm >"$prefix.log" 2>&1 ||
  { cat "$prefix.log" >&2; exit 1; }
grep -E "SIMD extensions" "$prefix.log" || true
cmake --build "$prefix/build" -j2 --target jpeg-static >>"$prefix.log" 2>&1 ||
  { tail -n 40 "$prefix.log" >&2; exit 1; }
# The library and the four headers of its interface, nothing else.
mkdir -p "$prefix/lib" "$prefix/include"
cp "$prefix/build/libjpeg.a" "$prefix/lib/"
cp "$sources/tree/jpeglib.h" "$sources/tree/jmorecfg.h" "$sources/tree/jerror.h" \
  "$prefix/build/jconfig.h" "$prefix/include/"
# What it was built from, for the launcher's third-party notices (tools/notices.py): the
# source package's name and version, and its copyright file.
mkdir -p "$prefix/notice"
echo "libjpeg-turbo $(sed -n 's/^Version: //p' "$sources"/*.dsc | head -n 1)" >"$prefix/notice/source"
cp "$sources/tree/debian/copyright" "$prefix/notice/copyright"
rm -rf "$prefix/build"
echo "$version $recipe" >"$prefix/stamp"

#!/usr/bin/env bash
# Builds the Windows launcher from this source: build/windows/i686/autorun.exe (PE32, the one
# that ships) and build/windows/x86_64/autorun.exe (PE32+), each with its tests' programs.
# Installs what it needs on a fresh Debian machine (as root) and keeps libjpeg-turbo, built
# from Debian's source package, in build/windows/deps/ so the next run does not build it again.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build windows

# rescomp checks resources/ on this machine, as in the Linux build.
cmake -S . -B build/windows/host -DCMAKE_BUILD_TYPE=Release -DAUTORUN_TESTS=OFF >/dev/null
cmake --build build/windows/host -j2 --target rescomp

# Our code for size (-Os): the one file that ships stays small; the time goes to decoding the
# pictures, and libjpeg-turbo keeps its own optimisation and SIMD code.
for arch in i686 x86_64; do
  scripts/libjpeg-windows.sh "$arch"
  echo "== Windows $arch"
  cmake -S . -B "build/windows/$arch" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="cmake/$arch-w64-mingw32.cmake" \
    -DAUTORUN_JPEG_PREFIX="$PWD/build/windows/deps/$arch" \
    -DAUTORUN_HOST_RESCOMP="$PWD/build/windows/host/rescomp" >/dev/null
  cmake --build "build/windows/$arch" -j2
done
ls -l build/windows/*/autorun.exe

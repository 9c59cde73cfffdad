#!/usr/bin/env bash
# Builds the Windows launcher from this source: build/windows/i686/autorun.exe (PE32, the one
# that ships) and build/windows/x86_64/autorun.exe (PE32+), each with its tests' programs.
# Installs what it needs on a fresh Debian machine (as root) and keeps libjpeg-turbo, built
# from Debian's source package, in build/windows/deps/ so the next run does not build it again.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build windows

# rescomp checks resources/ on this machine, as in the Linux build.
# make-medium.sh builds a packager's launcher with these: a resources folder of its own, a build
# folder of its own, only the architectures it needs, and only the launcher.
resources=${AUTORUN_RESOURCES_DIR:-$PWD/resources}
build=${AUTORUN_WINDOWS_BUILD:-$PWD/build/windows}
archs=${AUTORUN_WINDOWS_ARCHS:-i686 x86_64}
only=()
[[ -n ${AUTORUN_RESOURCES_DIR:-} ]] && only=(--target autorun)

# (make-medium.sh hands over the one its Linux build made, rather than have it built twice.)
rescomp=${AUTORUN_HOST_RESCOMP:-}
if [[ -z $rescomp ]]; then
  cmake -S . -B "$build/host" -DCMAKE_BUILD_TYPE=Release -DAUTORUN_TESTS=OFF >/dev/null
  cmake --build "$build/host" -j2 --target rescomp
  rescomp=$build/host/rescomp
fi

# Our code for size (-Os): the one file that ships stays small; the time goes to decoding the
# pictures, and libjpeg-turbo keeps its own optimisation and SIMD code.
for arch in $archs; do
  scripts/libjpeg-windows.sh "$arch"
  echo "== Windows $arch"
  # The toolchain file is read when the folder is first configured; later runs pass it unused,
  # which CMake would warn of each time.
  cmake -S . -B "$build/$arch" --no-warn-unused-cli -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="cmake/$arch-w64-mingw32.cmake" \
    -DAUTORUN_JPEG_PREFIX="$PWD/build/windows/deps/$arch" \
    -DAUTORUN_HOST_RESCOMP="$rescomp" -DAUTORUN_RESOURCES_DIR="$resources" >/dev/null
  cmake --build "$build/$arch" -j2 "${only[@]}"
done
ls -l "$build"/*/autorun.exe

# The tests run the PE32 that ships. Where this kernel runs no 32-bit programs they run it
# through QEMU's i386 emulator (tests/windows/wine.sh), fetched once into build/windows/emulator.
if [[ -z ${AUTORUN_RESOURCES_DIR:-} ]] && ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "== 32-bit programs do not run on this kernel: the tests will run the PE32 emulated"
  scripts/qemu-windows.sh >/dev/null
fi

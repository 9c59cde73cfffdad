# Shared by the two Windows toolchains: Debian's mingw-w64 cross compilers with Windows' own
# threads (the launcher starts none; the posix flavour links winpthread in for the C++ runtime's
# locks alone), every runtime (C, C++, libgcc) linked into the executable, so autorun.exe is
# the one file to copy. Set AUTORUN_MINGW_ARCH before including this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${AUTORUN_MINGW_ARCH})
set(triple ${AUTORUN_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${triple}-gcc-win32)
set(CMAKE_CXX_COMPILER ${triple}-g++-win32)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${triple}-objdump CACHE FILEPATH "")
set(CMAKE_STRIP ${triple}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Each function and datum in a section of its own, and the unused ones left out at the link.
# The Windows linker keeps whatever the unwind tables name, so this trims code built without
# them: libjpeg-turbo's encoder, which its SIMD dispatch names (scripts/libjpeg-windows.sh).
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--gc-sections")
# Programs built here run under Wine when CMake or CTest runs them.
set(CMAKE_CROSSCOMPILING_EMULATOR ${AUTORUN_WINE})

# The same source for 64-bit Windows (PE32+): runs under 64-bit Wine where 32-bit code cannot.
set(AUTORUN_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

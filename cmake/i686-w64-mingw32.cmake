# The shipped launcher: a 32-bit Windows program (PE32).
set(AUTORUN_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

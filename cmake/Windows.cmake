# The Windows build, included by the top-level list when cross-building with one of the
# toolchains beside this file (build-windows.sh does it for i686 and x86_64). Everything links
# statically: autorun.exe imports only DLLs every Windows has.
enable_language(RC)

set(AUTORUN_JPEG_PREFIX "" CACHE PATH
    "libjpeg-turbo built for this target by scripts/libjpeg-windows.sh")
set(AUTORUN_HOST_RESCOMP "" CACHE FILEPATH
    "rescomp built for the build machine: it checks resources/ before windres compiles them")
if(NOT EXISTS "${AUTORUN_JPEG_PREFIX}/lib/libjpeg.a")
  message(FATAL_ERROR "No libjpeg for this target in '${AUTORUN_JPEG_PREFIX}': use build-windows.sh")
endif()
if(NOT EXISTS "${AUTORUN_HOST_RESCOMP}")
  message(FATAL_ERROR "No host rescomp at '${AUTORUN_HOST_RESCOMP}': use build-windows.sh")
endif()

# The system's exploit mitigations: a movable image, placed anew at each start, whose data is
# never run; said outright, since older binutils leave them off and drop an executable's
# relocations (without which it cannot move) unless asked to keep them.
add_link_options(LINKER:--dynamicbase,--nxcompat,--enable-reloc-section)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_link_options(LINKER:--high-entropy-va)
endif()

add_library(jpeg STATIC IMPORTED)
set_target_properties(jpeg PROPERTIES
  IMPORTED_LOCATION "${AUTORUN_JPEG_PREFIX}/lib/libjpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${AUTORUN_JPEG_PREFIX}/include")

# The component layer with its Win32 window system and GDI text.
add_library(vcl STATIC
  ${AUTORUN_VCL_SOURCES}
  vcl/win32/Win32DllSearch.cpp
  vcl/win32/Win32Exec.cpp
  vcl/win32/Win32PixelMemory.cpp
  vcl/win32/Win32Resources.cpp
  vcl/win32/Win32SysUtils.cpp
  vcl/win32/Win32Text.cpp
  vcl/win32/Win32WindowSystem.cpp
)
target_include_directories(vcl PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vcl PUBLIC jpeg user32 gdi32)

# The resources are checked on the build machine by the same rescomp as on Linux (its output
# is not used here), then compiled by windres into real Windows resources.
set(resources ${AUTORUN_RESOURCES_DIR})
set(resource_files ${resources}/Unit1.dfm ${resources}/background.jpg
                   ${resources}/install-pressed.jpg ${resources}/autorun.ico
                   ${resources}/autorun.manifest ${resources}/box.manifest
                   ${resources}/fonts/song.otf
                   ${resources}/version.h)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${resources}")
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/resources-checked.cpp
  COMMAND ${AUTORUN_HOST_RESCOMP} ${resources} ${CMAKE_CURRENT_BINARY_DIR}/resources-checked.cpp
  DEPENDS ${resource_files}
  COMMENT "Checking the window definition, pictures and icon")
add_custom_target(check_resources DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/resources-checked.cpp)
set_source_files_properties(resources/autorun.rc PROPERTIES OBJECT_DEPENDS "${resource_files}")

add_library(launcher OBJECT Unit1.cpp resources/autorun.rc)
target_link_libraries(launcher PUBLIC vcl)
add_dependencies(launcher check_resources)

# A GUI program (no console), stripped: the one file that ships.
add_executable(autorun WIN32 autorun.cpp)
target_link_libraries(autorun PRIVATE launcher)
target_link_options(autorun PRIVATE -s)
include(${PROJECT_SOURCE_DIR}/cmake/Notices.cmake)
autorun_notices(autorun)

if(AUTORUN_TESTS)
  add_subdirectory(tests/windows)
endif()

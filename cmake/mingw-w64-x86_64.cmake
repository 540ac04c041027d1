# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers (the
# posix thread model, which std::thread and std::mutex need).
#
# Libraries built for Windows live outside the system folders, in prefixes
# named by ZENDRI_WINDOWS_PREFIXES (a CMake list, or the environment variable
# of the same name separated by ';' or ':'): the dependency prefix of
# .ci/windows and, when the window is built, the Qt prefix. Packages, headers
# and libraries are searched there and in MinGW's own root only, never in the
# Linux system folders, whose headers would shadow MinGW's.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZENDRI_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZENDRI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZENDRI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZENDRI_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ZENDRI_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZENDRI_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${ZENDRI_MINGW_TRIPLE}-strip CACHE FILEPATH "")

if(NOT ZENDRI_WINDOWS_PREFIXES AND DEFINED ENV{ZENDRI_WINDOWS_PREFIXES})
  string(REPLACE ":" ";" ZENDRI_WINDOWS_PREFIXES
         "$ENV{ZENDRI_WINDOWS_PREFIXES}")
endif()
# try_compile projects read this file again: hand the prefixes on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZENDRI_WINDOWS_PREFIXES)

set(CMAKE_FIND_ROOT_PATH /usr/${ZENDRI_MINGW_TRIPLE} ${ZENDRI_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only at the Windows prefixes' .pc files.
set(ZENDRI_PKG_CONFIG_LIBDIR)
foreach(prefix ${ZENDRI_WINDOWS_PREFIXES})
  list(APPEND ZENDRI_PKG_CONFIG_LIBDIR ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" ZENDRI_PKG_CONFIG_LIBDIR "${ZENDRI_PKG_CONFIG_LIBDIR}")
set(ENV{PKG_CONFIG_LIBDIR} "${ZENDRI_PKG_CONFIG_LIBDIR}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Test programs run under Wine, at build time for test discovery too.
find_program(ZENDRI_WINE NAMES wine64 wine)
if(ZENDRI_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZENDRI_WINE})
endif()

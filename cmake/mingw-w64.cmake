# Cross-build for 64-bit Windows with mingw-w64 (the posix thread model, for std::thread/std::jthread).
# The libraries come from the prefix scripts/windows/build-deps fills: ORVA_WINDOWS_PREFIX, as a
# cache variable or from the environment.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVA_WINDOWS_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ORVA_WINDOWS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVA_WINDOWS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVA_WINDOWS_TRIPLE}-windres)
find_program(CMAKE_AR ${ORVA_WINDOWS_TRIPLE}-gcc-ar-posix)
find_program(CMAKE_RANLIB ${ORVA_WINDOWS_TRIPLE}-gcc-ranlib-posix)

if(NOT ORVA_WINDOWS_PREFIX)
  set(ORVA_WINDOWS_PREFIX "$ENV{ORVA_WINDOWS_PREFIX}")
endif()
set(ORVA_WINDOWS_PREFIX "${ORVA_WINDOWS_PREFIX}" CACHE PATH "Prefix holding the Windows builds of the libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVA_WINDOWS_PREFIX)

# Programs from the host; headers, libraries and packages only from the Windows roots (the host's
# /usr/include would win over the prefix otherwise).
set(CMAKE_FIND_ROOT_PATH /usr/${ORVA_WINDOWS_TRIPLE} ${ORVA_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${ORVA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(Boost_NO_BOOST_CMAKE ON)

# Test discovery runs the test programs at build time.
find_program(ORVA_WINE NAMES wine64 wine)
if(ORVA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVA_WINE})
endif()

# The libraries in the prefix are static; Windows 10 is the oldest system served.
set(_defs "-DU_STATIC_IMPLEMENTATION -DPCRE2_STATIC -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")
set(CMAKE_C_FLAGS_INIT "${_defs}")
set(CMAKE_CXX_FLAGS_INIT "${_defs}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(ENV{PKG_CONFIG_LIBDIR} "${ORVA_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

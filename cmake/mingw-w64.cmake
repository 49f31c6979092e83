# Cross-building for Windows with Debian's mingw-w64. TAVO_MINGW_ARCH picks the
# architecture: i686 (the shipped build) or x86_64.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT TAVO_MINGW_ARCH)
  set(TAVO_MINGW_ARCH i686)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${TAVO_MINGW_ARCH})
set(triple ${TAVO_MINGW_ARCH}-w64-mingw32)

# The posix thread model, for std::thread and thread_local.
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Run the test programs under Wine. Debian's "wine" starts the 32-bit loader
# first, which needs a kernel that runs 32-bit programs; the 64-bit programs
# go straight to the 64-bit loader.
if(TAVO_MINGW_ARCH STREQUAL "x86_64" AND EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()

# Every program runs on a bare Windows machine: the C and C++ runtimes, the
# thread library and the stack protector's support are linked in, so no
# mingw DLL has to lie beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

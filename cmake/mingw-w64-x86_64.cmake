# Cross-builds the Windows programs on Debian with mingw-w64 (the posix-threads
# compilers), linked statically, so that every .exe imports only the DLLs of
# Windows itself. Tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads go into each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# zlib from libz-mingw-w64-dev: its static archive, not the import library.
set(ZLIB_USE_STATIC_LIBS ON)

# CTest and GoogleTest's discovery start the test programs through wine: its
# 64-bit loader itself, since Debian's wine wrapper asks for the 32-bit one.
find_program(SCRIVOLT_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(SCRIVOLT_WINE NAMES wine64 wine REQUIRED)
# wine turns Windows file names into the host's through the locale's character
# set: without a UTF-8 locale (a minimal system sets none) Cyrillic names fail.
# scripts/wine-start starts a program again when wine ended it before it ran.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-start env LC_ALL=C.UTF-8 ${SCRIVOLT_WINE})

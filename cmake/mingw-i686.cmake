# Cross toolchain for the 32-bit Windows program: Debian's i686-w64-mingw32
# compilers with the posix thread model and a static runtime, so that
# korvo.exe and the test programs need no MinGW DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KORVO_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVO_MINGW_PREFIX}-windres)
set(CMAKE_AR ${KORVO_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KORVO_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")
set(KORVO_OBJDUMP ${KORVO_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Read by the top-level CMakeLists.txt: this tree builds korvo.exe and runs
# its tests under Wine.
set(KORVO_WINDOWS ON)

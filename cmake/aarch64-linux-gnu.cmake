# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu
# (and libc6-dev-arm64-cross, which it brings).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KOVREL_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${KOVREL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KOVREL_CROSS_TRIPLE}-g++)
# The target's system root: its C library, and where qemu-user finds the
# dynamic loader when it runs the programs built here.
set(KOVREL_CROSS_SYSROOT /usr/${KOVREL_CROSS_TRIPLE})

set(CMAKE_FIND_ROOT_PATH ${KOVREL_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Architecture field of the .deb.
set(KOVREL_DEBIAN_ARCHITECTURE arm64)

# The emulator for the tests and GoogleTest for the target:
# cmake/cross_linux.cmake.

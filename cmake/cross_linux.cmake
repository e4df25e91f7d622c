# Settings of a cross build for another Linux machine (the 64-bit ARM one:
# cmake/aarch64-linux-gnu.cmake): qemu-user to run its programs and tests,
# and GoogleTest built for the target.
if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

# The static qemu, so that a test's LD_PRELOAD reaches the emulated program
# and not the emulator. QEMU_LD_PREFIX names the target's system root; the
# emulated tests hand it on to the programs they start through the same
# emulator (KOVREL_TEST_EMULATOR).
find_program(KOVREL_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
if(NOT KOVREL_QEMU)
  message(FATAL_ERROR "qemu-${CMAKE_SYSTEM_PROCESSOR}-static not found "
                      "(Debian: qemu-user-static): the tests cannot run")
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(KOVREL_ENV env REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KOVREL_ENV}
      QEMU_LD_PREFIX=${KOVREL_CROSS_SYSROOT} ${KOVREL_QEMU})
endif()

# GoogleTest built for the target from its sources, as the Windows build
# does.
include(${CMAKE_CURRENT_LIST_DIR}/googletest_sources.cmake)

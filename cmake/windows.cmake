# Settings of the Windows build (see cmake/mingw-i686.cmake): a statically
# linked console program, and wine to run it and its tests.
if(NOT MINGW)
  return()
endif()

add_link_options(-static)
# The whole 4 GiB of address space on 64-bit Windows instead of 2 GiB, so
# that a file's memory image can be larger.
add_link_options(-Wl,--large-address-aware)
# SSE2 (every CPU that runs a supported Windows has it) for the vector paths
# and for floating point; the wider kernels are chosen at run time. Set here
# rather than as the toolchain's initial flags, which a build folder
# configured before keeps. C++ alone: the resource compiler takes none of
# these options.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-msse2;-mfpmath=sse>")
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)

if(CMAKE_CROSSCOMPILING)
  set(KOVREL_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                 GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
endif()

# GoogleTest built for Windows from its sources.
include(${CMAKE_CURRENT_LIST_DIR}/googletest_sources.cmake)

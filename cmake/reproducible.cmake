# The same commit gives the same bytes wherever and whenever it is built
# (`make release`): no source or build folder in what the compiler writes
# (__FILE__, debug information), and no link time in a PE header. The
# archives take their times from SOURCE_DATE_EPOCH (cmake/release.sh).
# The Windows version resource holds no path, and its compiler takes no
# such option.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>")
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" inside)
  if(NOT inside)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
  endif()
endif()
if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
# Directories made by an install or a package get the same mode whatever
# the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# Run by CPack (CPACK_PROJECT_CONFIG_FILE) in a cross build, where
# dpkg-shlibdeps knows only the build machine's libraries: the .deb depends
# on libc6 from the newest symbol version of the C library the program
# uses, which is what dpkg-shlibdeps gives the native build.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
execute_process(COMMAND "${CPACK_KOVREL_OBJDUMP}" -T "${CPACK_KOVREL_PROGRAM}"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${CPACK_KOVREL_PROGRAM}")
endif()
string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)+" versions "${symbols}")
set(newest "")
foreach(version IN LISTS versions)
  string(REPLACE "GLIBC_" "" version "${version}")
  if(newest STREQUAL "" OR version VERSION_GREATER newest)
    set(newest "${version}")
  endif()
endforeach()
if(newest STREQUAL "")
  message(FATAL_ERROR "${CPACK_KOVREL_PROGRAM} names no C library version")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")

# GoogleTest built from its sources (Debian: googletest) for a cross build's
# target, which has no GoogleTest library of its own here. The sources name
# their targets GTest::gtest and GTest::gtest_main themselves.
if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
  set(KOVREL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest sources to build for the target")
  # Without them the program still builds, and tests/CMakeLists.txt says so.
  if(EXISTS ${KOVREL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${KOVREL_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest
                     EXCLUDE_FROM_ALL SYSTEM)
  endif()
endif()

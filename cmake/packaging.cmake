# Installation of the program and the packages made from it by CPack
# (`make package`): a .deb on Linux, a .zip from the Windows build.
include(GNUInstallDirs)

if(WIN32)
  # The zip is unpacked and used where it lies: the program and the text
  # manual side by side, no tree.
  install(TARGETS kovrel RUNTIME DESTINATION .)
else()
  install(TARGETS kovrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (make install, the .deb) also loses .comment, the
  # compilers' names and versions, as Debian's own packages do.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kovrel\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\${program}\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"cannot remove .comment from \${program}\")
      endif()
    endif()")
endif()

set(KOVREL_PACKAGE_MAINTAINER "kovrel developers <kovrel@example.org>"
    CACHE STRING "Maintainer field of the packages")

set(CPACK_PACKAGE_NAME kovrel)
set(CPACK_PACKAGE_VENDOR "kovrel developers")
set(CPACK_PACKAGE_CONTACT "${KOVREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "print a saved ISO-2022-JP mail as Shift_JIS")
# Debian shows the description as it stands: lines of under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "kovrel reads one text file, typically a saved Japanese mail message,\n"
  "decodes its MIME B encoded words of ISO-2022-JP, joins the folded lines\n"
  "of the Subject header, converts the text from ISO-2022-JP (7-bit JIS)\n"
  "to Shift_JIS and prints it with CR LF line ends.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "kovrel-${PROJECT_VERSION}-win32")
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The Architecture field is left to CPack, which asks dpkg
  # (dpkg --print-architecture) on the machine that builds the package; a
  # cross build's toolchain file names its target's.
  if(CMAKE_CROSSCOMPILING AND KOVREL_DEBIAN_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KOVREL_DEBIAN_ARCHITECTURE})
  endif()
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  find_program(KOVREL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(CMAKE_CROSSCOMPILING)
    # dpkg-shlibdeps cannot see the target's libraries: cmake/deb_depends.cmake.
    set(CPACK_KOVREL_OBJDUMP ${CMAKE_OBJDUMP})
    set(CPACK_KOVREL_PROGRAM ${PROJECT_BINARY_DIR}/kovrel)
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/deb_depends.cmake)
  elseif(KOVREL_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    message(STATUS "dpkg-shlibdeps not found (dpkg-dev): the .deb will "
                   "name no library dependencies")
  endif()
  # Debian keeps manual pages gzip-compressed.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_man_pages.cmake)
else()
  set(CPACK_GENERATOR TGZ)
endif()

include(CPack)

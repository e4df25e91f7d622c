# Removes what `cmake --install` (make install) put in place, as its
# install_manifest.txt lists it, and then the directories that this leaves
# empty, up to the prefix.
#   DESTDIR=... cmake -DMANIFEST=build/install_manifest.txt -DPREFIX=/usr/local
#         -P uninstall.cmake
# The manifest names the files under the prefix of the last install, without
# its DESTDIR, which is given here again; a PREFIX that does not hold them
# all stops the run before anything is removed.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} not found: nothing installed from this build")
endif()
cmake_path(ABSOLUTE_PATH PREFIX NORMALIZE OUTPUT_VARIABLE prefix)
string(REGEX REPLACE "/+$" "" prefix "${prefix}")
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
  string(FIND "${file}" "${prefix}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "${file}, installed by the last install, is not under "
                        "${PREFIX}: give the PREFIX of that install")
  endif()
endforeach()

set(root "$ENV{DESTDIR}${prefix}")
foreach(file IN LISTS files)
  set(file "$ENV{DESTDIR}${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  cmake_path(GET file PARENT_PATH dir)
  while(NOT dir STREQUAL root AND IS_DIRECTORY "${dir}")
    file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    if(left)
      break()
    endif()
    # Empty, as checked just above.
    file(REMOVE_RECURSE "${dir}")
    cmake_path(GET dir PARENT_PATH dir)
  endwhile()
endforeach()

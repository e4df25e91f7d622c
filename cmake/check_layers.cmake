# Checks the include lines of the program's folders against its layers:
#   simd/, codepage/, text/  include nothing of the project
#   convert/, fileio/        codepage/, simd/ and text/
#   app/                     convert/, fileio/, codepage/, simd/ and text/
# Every file is read, also those this platform does not compile (the _win32
# ones on POSIX and the reverse), and a path that climbs out of its folder
# ("../") counts as wrong whatever it names.
#
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
# fails and lists each wrong include. With -DEXPECTED=<file> it instead
# succeeds exactly when the list equals the lines of that file, which is how
# the check itself is tested.

cmake_minimum_required(VERSION 3.25)

set(layers simd codepage text convert fileio app)
set(may_include_simd "")
set(may_include_codepage "")
set(may_include_text "")
set(may_include_convert codepage simd text)
set(may_include_fileio codepage simd text)
set(may_include_app convert fileio codepage simd text)
# Folders of the project that no layer may include.
set(outside tests fuzz bench examples doc cmake)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(found "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.hpp
       ${SOURCE_DIR}/${layer}/*.inc ${SOURCE_DIR}/${layer}/*.c
       ${SOURCE_DIR}/${layer}/*.cc ${SOURCE_DIR}/${layer}/*.cpp)
  list(SORT files)
  foreach(file IN LISTS files)
    file(STRINGS ${SOURCE_DIR}/${file} lines
         REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
        continue()
      endif()
      set(included ${CMAKE_MATCH_1})
      set(wrong FALSE)
      if(included MATCHES "(^|/)\\.\\.(/|$)")
        set(wrong TRUE)
      elseif(included MATCHES "^([^/]+)/")
        set(top ${CMAKE_MATCH_1})
        if(NOT top STREQUAL layer)
          if(top IN_LIST outside)
            set(wrong TRUE)
          elseif(top IN_LIST layers AND NOT top IN_LIST may_include_${layer})
            set(wrong TRUE)
          endif()
        endif()
      endif()
      if(wrong)
        list(APPEND found "${file}: ${included}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(DEFINED EXPECTED)
  file(STRINGS ${EXPECTED} expected)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " found_text "${found}")
    string(REPLACE ";" "\n  " expected_text "${expected}")
    message(FATAL_ERROR "Wrong includes found:\n  ${found_text}\n"
                        "expected:\n  ${expected_text}")
  endif()
  return()
endif()

if(found)
  string(REPLACE ";" "\n  " found_text "${found}")
  message(FATAL_ERROR "Includes against the layers (see DEVELOPERS.md):\n"
                      "  ${found_text}")
endif()

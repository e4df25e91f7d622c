# Checks that the kernel objects compiled with wider instruction-set flags
# define no weak or inline symbol: a library template or an inline function
# compiled there is a copy made with those flags, and the linker may keep
# that copy for the whole program, which then runs it on CPUs without
# them. ELF objects must hold no weak (W, V) or unique (u) definition in
# nm's list; COFF ones no COMDAT section in objdump's.
#
#   cmake -DOBJECTS=<object>|... -DNAMES=<regex> -DNM=<nm> -DOBJDUMP=<objdump>
#         -P check_wide_objects.cmake
# checks each object whose file name matches NAMES and fails naming each
# such symbol. Where no object matches, or neither tool is found, it prints
# a line "Skipped: <why>", which its CTest test takes for a skip.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" objects "${OBJECTS}")
set(checked "")
foreach(object IN LISTS objects)
  get_filename_component(name ${object} NAME)
  if(name MATCHES "${NAMES}")
    list(APPEND checked ${object})
  endif()
endforeach()
if(NOT checked)
  message(NOTICE "Skipped: this build compiles no kernel with wider flags")
  return()
endif()
set(have_nm FALSE)
set(have_objdump FALSE)
if(NM AND EXISTS "${NM}")
  set(have_nm TRUE)
endif()
if(OBJDUMP AND EXISTS "${OBJDUMP}")
  set(have_objdump TRUE)
endif()
if(NOT have_nm AND NOT have_objdump)
  message(NOTICE "Skipped: neither nm nor objdump was found (Debian: binutils)")
  return()
endif()

set(found "")
foreach(object IN LISTS checked)
  # Named with its target (the object folder of the library or of the
  # unoptimized copy).
  get_filename_component(name ${object} NAME)
  if(object MATCHES "/([^/]+)\\.dir/")
    set(name "${CMAKE_MATCH_1}: ${name}")
  endif()
  if(NOT EXISTS ${object})
    message(NOTICE "Skipped: ${object} is not built")
    return()
  endif()
  if(have_nm)
    execute_process(COMMAND ${NM} -C ${object} OUTPUT_VARIABLE listing
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[0-9a-fA-F]* ([WVu]) (.*)$")
        list(APPEND found "${name}: ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()
  if(have_objdump)
    execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE listing
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${OBJDUMP} failed on ${object}")
    endif()
    string(REGEX MATCHALL "\\(COMDAT [^ )]+" comdats "${listing}")
    foreach(comdat IN LISTS comdats)
      string(REPLACE "(COMDAT " "" symbol "${comdat}")
      list(APPEND found "${name}: COMDAT ${symbol}")
    endforeach()
  endif()
endforeach()

if(found)
  string(REPLACE ";" "\n  " found_text "${found}")
  message(FATAL_ERROR "Weak or inline definitions in objects built with wider "
                      "instruction-set flags (see DEVELOPERS.md, Fast paths):\n"
                      "  ${found_text}")
endif()
list(LENGTH checked count)
message(STATUS "${count} objects define no weak or inline symbol")

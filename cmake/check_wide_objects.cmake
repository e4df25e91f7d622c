# Checks that the kernel objects compiled with wider instruction-set flags
# define no weak or inline symbol: a library template or an inline function
# compiled there is a copy made with those flags, and the linker may keep
# that copy for the whole program, which then runs it on CPUs without
# them. ELF objects must hold no weak (W, V) or unique (u) definition in
# nm's list, type descriptions aside; COFF ones no COMDAT section in
# objdump's.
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

# The output of a tool run on an object, into `out`.
function(list_object out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${ARGN} failed")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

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
    list_object(listing ${NM} -C ${object})
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      # Type descriptions that UBSan's checks of calls through function
      # pointers emit are data, the same whatever the flags.
      if(line MATCHES "^[0-9a-fA-F]* ([WVu]) (.*)$")
        set(symbol "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
        if(NOT CMAKE_MATCH_2 MATCHES "^typeinfo (name )?for ")
          list(APPEND found "${name}: ${symbol}")
        endif()
      endif()
    endforeach()
  endif()
  if(have_objdump)
    list_object(listing ${OBJDUMP} -h ${object})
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

# Runs the POSIX and the Windows kovrel on INPUT and fails unless both exit
# with 0 and print the same bytes.
foreach(build POSIX WINDOWS)
  if(build STREQUAL "POSIX")
    set(command ${POSIX_PROGRAM} ${INPUT})
  else()
    set(command ${LAUNCHER} ${WINDOWS_PROGRAM} ${INPUT})
  endif()
  set(out ${OUT_DIR}/compare-${build}.out)
  # Its standard error is kept: a status that wine gave and one that kovrel
  # gave look alike otherwise.
  execute_process(COMMAND ${command} OUTPUT_FILE ${out} RESULT_VARIABLE status
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${build} kovrel exited with ${status}; its standard "
                        "error:\n${err}")
  endif()
  file(SHA256 ${out} hash_${build})
  file(SIZE ${out} size_${build})
endforeach()
if(NOT hash_POSIX STREQUAL hash_WINDOWS)
  message(FATAL_ERROR "outputs differ: POSIX ${size_POSIX} bytes, Windows "
                      "${size_WINDOWS} bytes (${OUT_DIR}/compare-*.out)")
endif()
message(STATUS "same ${size_POSIX} bytes")

# The program tests of the Windows build, included from tests/CMakeLists.txt
# (which holds the unit tests): the POSIX program_test, built for this
# machine in host/, starts kovrel.exe through wine-run and compares the
# exact bytes it prints.
include(ExternalProject)

# The POSIX test harnesses and kovrel, for the program tests and the
# comparison.
set(host_dir ${PROJECT_BINARY_DIR}/host)
ExternalProject_Add(kovrel_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
             -DKOVREL_WERROR=${KOVREL_WERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir}
                --target program_test injected_fault_test kovrel
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL OFF)

set(windows_program_environment
  KOVREL_LAUNCHER=${PROJECT_BINARY_DIR}/wine-run
  KOVREL_PROGRAM_UNDER_TEST=$<TARGET_FILE:kovrel>
  KOVREL_SINGLE_BYTE_LOCALE=en_US.UTF-8)

# A test skips itself where a run lacks what it needs: under wine a closed
# standard output (wine's own files take descriptor 1), and under code page
# 1252 the conversion of the two-byte codes.
# A Japanese system (code page 932): the program tests hold as on POSIX.
add_test(NAME windows_program_cp932 COMMAND ${host_dir}/tests/program_test)
set_tests_properties(windows_program_cp932 PROPERTIES ENVIRONMENT
  "${windows_program_environment};KOVREL_CHILD_LOCALE=ja_JP.UTF-8")

# A western system (code page 1252).
add_test(NAME windows_program_cp1252 COMMAND ${host_dir}/tests/program_test)
set_tests_properties(windows_program_cp1252 PROPERTIES ENVIRONMENT
  "${windows_program_environment};KOVREL_CHILD_LOCALE=en_US.UTF-8")

# Real ISO-2022-JP mail: kovrel.exe under code page 932 prints exactly what
# the POSIX kovrel prints.
add_test(NAME windows_sample_mail_matches_posix
  COMMAND ${CMAKE_COMMAND}
    -DLAUNCHER=${PROJECT_BINARY_DIR}/wine-run
    -DWINDOWS_PROGRAM=$<TARGET_FILE:kovrel>
    -DPOSIX_PROGRAM=${host_dir}/kovrel
    -DINPUT=${PROJECT_SOURCE_DIR}/examples/sample-mail.txt
    -DOUT_DIR=${CMAKE_CURRENT_BINARY_DIR}
    -P ${PROJECT_SOURCE_DIR}/cmake/compare_outputs.cmake)
set_tests_properties(windows_sample_mail_matches_posix PROPERTIES ENVIRONMENT
  "LC_ALL=ja_JP.UTF-8")

# kovrel.exe with the fault seam (tests/fault_seam_win32.cpp), a test program
# that is never installed or packaged: the injected-fault table of the
# POSIX build, run on the Windows program with the Win32 calls failing.
add_executable(kovrel_faults ${PROJECT_SOURCE_DIR}/app/main.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/fault_seam_win32.cpp)
target_link_libraries(kovrel_faults PRIVATE kovrel_app kovrel_warnings)
add_test(NAME windows_injected_fault COMMAND ${host_dir}/tests/injected_fault_test)
set_tests_properties(windows_injected_fault PROPERTIES ENVIRONMENT
  "KOVREL_LAUNCHER=${PROJECT_BINARY_DIR}/wine-run;KOVREL_PROGRAM_UNDER_TEST=$<TARGET_FILE:kovrel_faults>;KOVREL_CHILD_LOCALE=ja_JP.UTF-8")

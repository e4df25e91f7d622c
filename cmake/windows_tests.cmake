# Tests of the Windows build, run under wine (CMAKE_CROSSCOMPILING_EMULATOR).
# Included from tests/CMakeLists.txt in place of the POSIX list.
#
# The unit tests are built as Windows programs. The program tests are the
# POSIX program_test, built for this machine in host/, which starts
# kovrel.exe through wine-run and compares the exact bytes it prints.
include(GoogleTest)
include(ExternalProject)

set(tests_dir ${PROJECT_SOURCE_DIR}/tests)

add_library(kovrel_test_support STATIC ${tests_dir}/test_files.cpp
            ${tests_dir}/code_page_scope.cpp ${tests_dir}/byte_diff.cpp)
target_include_directories(kovrel_test_support PUBLIC ${tests_dir})
target_link_libraries(kovrel_test_support PUBLIC GTest::gtest kovrel_codepage
                      kovrel_reference PRIVATE kovrel_warnings)

# Unit tests run under a western system (code page 1252), where the file
# system takes every byte of a name as a character of its own, whatever
# ActiveCodePage a test sets; `locale` gives another.
# kovrel_add_windows_test(name locale source... [LINK library...])
function(kovrel_add_windows_test name locale)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" LINK)
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${arg_LINK} kovrel_test_support
                        GTest::gtest_main kovrel_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT LC_ALL=${locale})
endfunction()

kovrel_add_windows_test(lead_byte_test en_US.UTF-8 ${tests_dir}/lead_byte_test.cpp
                        LINK kovrel_codepage)
kovrel_add_windows_test(line_decoder_test en_US.UTF-8 ${tests_dir}/line_decoder_test.cpp
                        LINK kovrel_convert)
kovrel_add_windows_test(block_scan_test en_US.UTF-8 ${tests_dir}/block_scan_test.cpp
                        LINK kovrel_convert kovrel_fileio)
kovrel_add_windows_test(fast_lines_test en_US.UTF-8 ${tests_dir}/fast_lines_test.cpp
                        LINK kovrel_convert kovrel_simd)
foreach(test file_object_test file_object_transfer_test path_query_test
        memory_image_test)
  kovrel_add_windows_test(${test} en_US.UTF-8 ${tests_dir}/${test}.cpp
                          LINK kovrel_fileio)
endforeach()
kovrel_add_windows_test(convert_file_test en_US.UTF-8
                        ${tests_dir}/convert_file_test.cpp LINK kovrel_app kovrel_convert)
kovrel_add_windows_test(code_page_test en_US.UTF-8 ${tests_dir}/code_page_win32_test.cpp
                        LINK kovrel_app)
kovrel_add_windows_test(file_object_win32_test ja_JP.UTF-8
                        ${tests_dir}/file_object_win32_test.cpp LINK kovrel_app)
kovrel_add_windows_test(windows_fault_test en_US.UTF-8
                        ${tests_dir}/windows_fault_test.cpp LINK kovrel_app)

# The POSIX test harness and kovrel, for the program tests and the comparison.
set(host_dir ${PROJECT_BINARY_DIR}/host)
ExternalProject_Add(kovrel_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
             -DKOVREL_WERROR=${KOVREL_WERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target program_test kovrel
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

# Builds instrumented with AddressSanitizer and UndefinedBehaviorSanitizer.
#   KOVREL_SANITIZE  every target, so that the whole test suite runs checked
#   KOVREL_FUZZ      the same, plus the fuzz targets linked with libFuzzer
# Either one must be set before any target is made: the options apply to the
# targets defined after this file is included.
option(KOVREL_SANITIZE "Instrument every target with ASan and UBSan" OFF)
option(KOVREL_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)

if(KOVREL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KOVREL_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
endif()

if(KOVREL_SANITIZE OR KOVREL_FUZZ)
  # One finding stops the run: a sanitizer report that lets the test go on
  # would pass unnoticed.
  set(KOVREL_SANITIZER_FLAGS -fsanitize=address,undefined
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${KOVREL_SANITIZER_FLAGS} -g)
  add_link_options(${KOVREL_SANITIZER_FLAGS})
  if(KOVREL_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()

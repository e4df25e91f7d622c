# The hardening flags Debian gives its own packages: fortified C library
# calls and stack canaries everywhere; on ELF, relocations read-only after a
# start-up that binds every symbol. The instrumented builds go without: ASan
# intercepts the calls that _FORTIFY_SOURCE would replace. MinGW-w64 gives
# the same two compiler checks (linked statically, like the rest); RELRO has
# no PE counterpart, and ASLR and DEP, its linker's default, are named so
# that an older one gives them too.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT KOVREL_SANITIZE
   AND NOT KOVREL_FUZZ)
  # Not for the Windows version resource, whose compiler takes no options.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fstack-protector-strong>)
  # _FORTIFY_SOURCE needs the optimiser.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  if(MINGW)
    # The driver links libssp, where MinGW-w64 keeps the checks' helpers.
    add_link_options(-fstack-protector-strong -Wl,--dynamicbase,--nxcompat)
  else()
    add_link_options(-Wl,-z,relro,-z,now)
  endif()
endif()

# One library per folder of the program, each seen by the code above it
# through an include root of its own: a folder of the build tree that holds
# nothing but a link named after the source folder. A library's sources so
# find the headers of the libraries it links and no others: an include
# against the layers fails to build. The layers test (check_layers.cmake)
# also reads what this platform does not compile.

# Gives `target`, the library of the current source folder, its include root.
function(kovrel_layer_include_root target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder}
       RESULT failed SYMBOLIC)
  if(failed)
    # Without symbolic links the whole tree is seen; only the test guards.
    message(STATUS "${target}: no link in ${root} (${failed}); "
                   "the layers test alone checks its includes")
    set(root ${PROJECT_SOURCE_DIR})
  endif()
  # A library of headers alone (text/) is an interface library.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

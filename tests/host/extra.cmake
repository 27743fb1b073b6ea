# The desktop program's classes, and the program itself for the end-to-end tests.
target_link_libraries(test_${area} PRIVATE parlomat_host)
add_dependencies(test_${area} parlomat)
target_compile_definitions(test_${area} PRIVATE PARLOMAT_BIN="$<TARGET_FILE:parlomat>")
# The writers' fault test covers parlomat-fx's writer too.
target_link_libraries(test_${area} PRIVATE parlomat_fx_tool)
# The sound check tool's files in and out.
if(TARGET parlomat-audiocheck)
  add_dependencies(test_${area} parlomat-audiocheck)
  target_compile_definitions(test_${area} PRIVATE PARLOMAT_AUDIOCHECK_BIN="$<TARGET_FILE:parlomat-audiocheck>")
endif()

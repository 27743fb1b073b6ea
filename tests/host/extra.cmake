# The desktop program's classes, and the program itself for the end-to-end tests.
target_link_libraries(test_${area} PRIVATE parlomat_host)
add_dependencies(test_${area} parlomat)
target_compile_definitions(test_${area} PRIVATE PARLOMAT_BIN="$<TARGET_FILE:parlomat>")
# The writers' fault test covers parlomat-fx's writer too.
target_link_libraries(test_${area} PRIVATE parlomat_fx_tool)

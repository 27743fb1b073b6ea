# The allocation counter (tests/support/NewCounter): it replaces operator new, malloc, calloc
# and realloc for the whole program. Built without the sanitizers: a sanitizer's runtime calls
# malloc while it starts, before its own instrumentation could run.
target_sources(test_${area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/NewCounter.cpp)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/support/NewCounter.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)
target_link_libraries(test_${area} PRIVATE ${CMAKE_DL_LIBS})

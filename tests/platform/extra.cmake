# The allocation counter (tests/support/NewCounter): it replaces operator new, malloc, calloc
# and realloc for the whole program.
target_sources(test_${area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/NewCounter.cpp)
target_link_libraries(test_${area} PRIVATE ${CMAKE_DL_LIBS})

# Reference pictures are read with libpng and written with the program's PNG writer.
find_package(PNG REQUIRED)
target_link_libraries(test_${area} PRIVATE PNG::PNG parlomat_png)
target_compile_definitions(test_${area} PRIVATE PARLOMAT_REF_DIR="${CMAKE_SOURCE_DIR}/tests/ref")

# Reference pictures are read and written with libpng.
find_package(PNG REQUIRED)
target_link_libraries(test_${area} PRIVATE PNG::PNG)
target_compile_definitions(test_${area} PRIVATE PARLOMAT_REF_DIR="${CMAKE_SOURCE_DIR}/tests/ref")

# libpng is the reference decoder for the PNG tests; only the tests link it.
find_package(PNG REQUIRED)
target_link_libraries(test_${area} PRIVATE PNG::PNG)

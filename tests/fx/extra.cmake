# The command-line tool's code is tested in process.
target_link_libraries(test_${area} PRIVATE parlomat_fx_tool)

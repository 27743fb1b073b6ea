# The PipeWire backend, the live voice and the command-line tool, in a private PipeWire session
# that the program starts once: one test for the whole program, run with nothing beside it so
# that the real-time figures are the session's own.
target_link_libraries(test_${area} PRIVATE parlomat_pipewire parlomat_audiofile parlomat_dbus)
# The commands of the running Parlomat (parlomat --effect NAME ...) need the desktop program.
if(TARGET parlomat)
  add_dependencies(test_${area} parlomat)
  target_compile_definitions(test_${area} PRIVATE PARLOMAT_BIN="$<TARGET_FILE:parlomat>")
endif()
add_dependencies(test_${area} parlomat-live)
target_compile_definitions(test_${area} PRIVATE PARLOMAT_LIVE_BIN="$<TARGET_FILE:parlomat-live>")
set(whole_program_test ON)

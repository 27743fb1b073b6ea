# The PipeWire backend, the live voice and the command-line tool, in a private PipeWire session
# that each test program starts for itself. Every test is its own CTest case; they run one after
# the other, with nothing beside them, so that the real-time figures are the session's own.
# Without PipeWire's development files (CI always has them) there is nothing to build here.
if(NOT TARGET parlomat_pipewire OR NOT TARGET parlomat-live)
  set_target_properties(test_${area} PROPERTIES EXCLUDE_FROM_ALL ON)
  set(program_skipped ON)
  return()
endif()
target_link_libraries(test_${area} PRIVATE parlomat_pipewire parlomat_audiofile parlomat_dbus)
# The commands of the running Parlomat (parlomat --effect NAME ...) need the desktop program.
if(TARGET parlomat)
  add_dependencies(test_${area} parlomat)
  target_compile_definitions(test_${area} PRIVATE PARLOMAT_BIN="$<TARGET_FILE:parlomat>")
endif()
add_dependencies(test_${area} parlomat-live)
target_compile_definitions(test_${area} PRIVATE PARLOMAT_LIVE_BIN="$<TARGET_FILE:parlomat-live>")
set(serial_tests ON)

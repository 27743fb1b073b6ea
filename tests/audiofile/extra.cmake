# The reader of foreign audio files.
target_link_libraries(test_${area} PRIVATE parlomat_audiofile)

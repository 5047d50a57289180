# The end-to-end test links only the shared platform library, so that it and the loaded
# controls share one window system and one clock.
tavelo_library_test(progressbox_library
  ${CMAKE_CURRENT_SOURCE_DIR}/progressbox/library/EndToEndTest.cpp tavelo_platform)

# The end-to-end test links only the shared platform library, so that it and the loaded
# controls share one window system.
tavelo_library_test(commandbox_library
  ${CMAKE_CURRENT_SOURCE_DIR}/commandbox/library/EndToEndTest.cpp tavelo_platform)

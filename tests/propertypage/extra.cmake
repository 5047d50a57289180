# The page in the built libtavelo.so, made through the registry for real controls, is tested
# in a program of its own that links only the shared platform library, so that it and the
# loaded controls share one window system.
tavelo_library_test(propertypage_library
  ${CMAKE_CURRENT_SOURCE_DIR}/propertypage/library/EndToEndTest.cpp tavelo_platform)

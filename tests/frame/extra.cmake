# The real libtavelo.so, loaded as a container loads it, is tested in a program of its own:
# it needs every module of the library built, which the other frame tests do not.
add_executable(test_frame_library ${CMAKE_CURRENT_SOURCE_DIR}/frame/library/LoadedLibraryTest.cpp)
target_link_libraries(test_frame_library PRIVATE tavelo_frame ${CMAKE_DL_LIBS}
  GTest::gtest GTest::gtest_main)
add_dependencies(test_frame_library tavelo)
target_compile_definitions(test_frame_library PRIVATE TAVELO_LIBRARY_FILE="$<TARGET_FILE:tavelo>")
gtest_discover_tests(test_frame_library DISCOVERY_TIMEOUT 120
  PROPERTIES ENVIRONMENT "TAVELO_LOCALE=en_US;TAVELO_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/registry-frame-library.json")

# The popup a DateBox opens lives in the calendar module; a static link that names nothing of
# it would leave it out, so the hand-off tests link it and register it themselves.
target_link_libraries(test_datebox PRIVATE tavelo_calendar)

# The end-to-end test loads the built libtavelo.so as a container does; it links only the
# shared platform library, so that it and the loaded controls share one window system.
add_executable(test_datebox_library ${CMAKE_CURRENT_SOURCE_DIR}/datebox/library/EndToEndTest.cpp)
target_link_libraries(test_datebox_library PRIVATE tavelo_platform ${CMAKE_DL_LIBS}
  GTest::gtest GTest::gtest_main)
add_dependencies(test_datebox_library tavelo)
target_compile_definitions(test_datebox_library PRIVATE TAVELO_LIBRARY_FILE="$<TARGET_FILE:tavelo>")
gtest_discover_tests(test_datebox_library DISCOVERY_TIMEOUT 120
  PROPERTIES ENVIRONMENT "TAVELO_LOCALE=en_US;TAVELO_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/registry-datebox-library.json")

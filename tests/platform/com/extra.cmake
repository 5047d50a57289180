# The server library the registration tests register, find through the registry and load.
add_library(tavelo_testplugin MODULE ${CMAKE_CURRENT_SOURCE_DIR}/platform/com/plugin/TestPlugin.cpp)
target_link_libraries(tavelo_testplugin PRIVATE tavelo_com)
add_dependencies(test_com tavelo_testplugin)
target_include_directories(test_com PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/com/plugin)
target_compile_definitions(test_com PRIVATE TAVELO_TEST_PLUGIN="$<TARGET_FILE:tavelo_testplugin>")
target_link_libraries(test_com PRIVATE ${CMAKE_DL_LIBS})

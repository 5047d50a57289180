# The popup a DateBox opens lives in the calendar module; a static link that names nothing of
# it would leave it out, so the hand-off tests link it and register it themselves.
target_link_libraries(test_datebox PRIVATE tavelo_calendar)

# The end-to-end test links only the shared platform library, so that it and the loaded
# controls share one window system.
tavelo_library_test(datebox_library ${CMAKE_CURRENT_SOURCE_DIR}/datebox/library/EndToEndTest.cpp
  tavelo_platform)

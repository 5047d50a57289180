# The popup a DateBox opens lives in the calendar module; a static link that names nothing of
# it would leave it out, so the hand-off tests link it and register it themselves.
target_link_libraries(test_datebox PRIVATE tavelo_calendar)

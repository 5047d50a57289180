# The command-line tests run the built program.
add_dependencies(test_host tavelo-host)
target_compile_definitions(test_host PRIVATE TAVELO_HOST_FILE="$<TARGET_FILE:tavelo-host>")

# Form test scripts, each run by `tavelo-host test` headless, with a registry of its own.
file(GLOB host_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/scripts/*.lua)
foreach(script IN LISTS host_scripts)
  get_filename_component(stem ${script} NAME_WE)
  add_test(NAME host.script.${stem} COMMAND tavelo-host test ${script})
  set_tests_properties(host.script.${stem} PROPERTIES ENVIRONMENT
    "TAVELO_LOCALE=en_US;TAVELO_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/registry-script-${stem}.json")
endforeach()

# The demo in a real X window: Xvfb, a real click and real keys through xdotool, pixels read
# back from the X server. It skips itself (exit 77, with the reason) when a tool is missing.
find_program(TAVELO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(TAVELO_SYSTEM_PYTHON)
  add_test(NAME host.xvfb.demo
    COMMAND ${TAVELO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/host/xvfb/demo_in_x.py
      $<TARGET_FILE:tavelo-host> ${CMAKE_CURRENT_SOURCE_DIR}/host/xvfb/demo_in_x.lua
      ${CMAKE_CURRENT_BINARY_DIR}/host-xvfb)
  # It runs alone, since its waits are paced for a person, not for a machine busy with the
  # rest of the suite. Leak checking is off here: at exit the leak checker's own tracer can
  # fault while the X and D-Bus client threads wind down, and the same host code runs
  # headless under leak checking in the other host tests.
  set_tests_properties(host.xvfb.demo PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 RUN_SERIAL TRUE
    ENVIRONMENT "TAVELO_LOCALE=en_US;TAVELO_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/registry-xvfb.json;ASAN_OPTIONS=detect_leaks=0")
  # The designer in a real X window: a real drag from the toolbox places a DateBox, the keys
  # save and close, and the saved file is read back. Run alone and without leak checking, as
  # the demo's test is.
  add_test(NAME host.xvfb.design
    COMMAND ${TAVELO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/host/xvfb/design_in_x.py
      $<TARGET_FILE:tavelo-host> ${CMAKE_CURRENT_BINARY_DIR}/host-xvfb-design)
  set_tests_properties(host.xvfb.design PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 RUN_SERIAL TRUE
    ENVIRONMENT "TAVELO_LOCALE=en_US;TAVELO_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/registry-xvfb-design.json;ASAN_OPTIONS=detect_leaks=0")
endif()

# The headless input harness drives the designer's panes by real mouse and keys. It needs only
# the window system, so it is built into the host tests against the shared platform library.
target_sources(test_host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/UiHarness.cpp)
target_include_directories(test_host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

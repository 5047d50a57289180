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

# The README and the Makefile say what is true of the tree: every folder of the platform
# layer is named in the README, every src/ path it names exists, the folders of tavelo_core are those the
# README lists for it, JOBS is explained, and `make format` names only folders that exist.
# Run as: cmake -DSOURCE_DIR=<tree> -P DocsMatchTree.cmake
file(READ "${SOURCE_DIR}/README.md" readme)
string(REPLACE "\n" " " readme_flat "${readme}")
set(faults "")

file(GLOB platform_dirs LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}/src/platform"
  "${SOURCE_DIR}/src/platform/*")
foreach(dir IN LISTS platform_dirs)
  if(IS_DIRECTORY "${SOURCE_DIR}/src/platform/${dir}" AND NOT readme MATCHES "`${dir}`")
    list(APPEND faults "README does not name src/platform/${dir}")
  endif()
endforeach()
string(REGEX MATCHALL "`src/[a-z_/]+/`" named "${readme}")
foreach(path IN LISTS named)
  string(REPLACE "`" "" path "${path}")
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${path}")
    list(APPEND faults "README names ${path}, which does not exist")
  endif()
endforeach()

# The folders that build tavelo_core, each named in the README's sentence about it.
file(READ "${SOURCE_DIR}/src/CMakeLists.txt" modules)
string(REGEX MATCH "tavelo_module\\(core DIRS([^)]*)DEPS" core "${modules}")
string(REGEX MATCHALL "src/platform/[a-z]+" core_dirs "${CMAKE_MATCH_1}")
string(REGEX MATCH "[^.]*`tavelo_core`[^.]*" core_sentence "${readme_flat}")
foreach(dir IN LISTS core_dirs)
  string(REPLACE "src/platform/" "" name "${dir}")
  if(NOT core_sentence MATCHES "`${name}`")
    list(APPEND faults "README does not say that ${name} builds tavelo_core")
  endif()
endforeach()

if(NOT readme MATCHES "`JOBS`")
  list(APPEND faults "README does not mention JOBS")
endif()

execute_process(COMMAND make -s -n -C "${SOURCE_DIR}" format OUTPUT_VARIABLE format
  RESULT_VARIABLE rc)
# The paths find is given: the words after "find" up to its first option or parenthesis.
string(REGEX MATCH "find [^\n]*" find_line "${format}")
string(REGEX MATCHALL "[^ ]+" words "${find_line}")
list(POP_FRONT words)
set(format_dirs "")
foreach(word IN LISTS words)
  if(word MATCHES "^[-\\\\(]")
    break()
  endif()
  list(APPEND format_dirs "${word}")
endforeach()
if(NOT rc EQUAL 0 OR NOT format_dirs)
  list(APPEND faults "make -n format failed: ${format}")
endif()
foreach(dir IN LISTS format_dirs)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${dir}")
    list(APPEND faults "make format names ${dir}, which does not exist")
  endif()
endforeach()

if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "docs and tree disagree:\n  ${faults}")
endif()

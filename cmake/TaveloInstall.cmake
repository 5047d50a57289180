# Installing Tavelo: the two shared libraries with a versioned SONAME, the public headers,
# tavelo.pc, a relocatable CMake package and, through CPack, Debian packages.

# Libraries go to the multiarch folder under any prefix, as Debian's loader and pkg-config
# search it below /usr/local too.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The library's version block is the one source of the version; the project's must agree, or
# the SONAME and the packages would carry a number the library does not report.
file(READ ${CMAKE_SOURCE_DIR}/src/frame/VersionInfo.h version_header)
string(REGEX MATCH "LibraryVersion{[ \n]*{([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)}" _ "${version_header}")
set(block_version "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")
if(NOT block_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "project() VERSION ${PROJECT_VERSION} differs from the library's version "
    "block ${block_version} (src/frame/VersionInfo.h)")
endif()

# ---- the libraries ----
# libtavelo.so.1 -> libtavelo.so.1.0.0.108. The controls find the platform library beside them,
# so an install under any prefix works without a search path.
set_target_properties(tavelo_platform tavelo PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  INSTALL_RPATH "$ORIGIN")
# Consumers include "platform/com/Dispatch.h" as the tree does, below include/tavelo.
foreach(lib tavelo_platform tavelo)
  set_property(TARGET ${lib} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "")
  target_include_directories(${lib} PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/tavelo>)
endforeach()
# The third-party libraries are the platform library's own business: no public header names
# them, so a consumer links only our two libraries.
get_target_property(platform_deps tavelo_platform INTERFACE_LINK_LIBRARIES)
set_property(TARGET tavelo_platform PROPERTY INTERFACE_LINK_LIBRARIES "")
target_link_libraries(tavelo_platform PRIVATE ${platform_deps})
set_target_properties(tavelo_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(tavelo PROPERTIES EXPORT_NAME tavelo)

install(TARGETS tavelo_platform tavelo EXPORT TaveloTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavelo)
if(TARGET tavelo-host)
  set_target_properties(tavelo-host PROPERTIES EXPORT_NAME host
    INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS tavelo-host EXPORT TaveloTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT host)
  # An installed host loads the installed library (the runtime name: the .so link is only in
  # the development files), found from its own place as <prefix>/<libdir>.
  if(TARGET tavelo_host)
    target_compile_definitions(tavelo_host PRIVATE
      TAVELO_INSTALLED_LIBRARY="${CMAKE_INSTALL_LIBDIR}/libtavelo.so.${PROJECT_VERSION_MAJOR}")
  endif()
  # Manual pages are installed compressed without a timestamp, as Debian wants them.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
  file(COPY ${CMAKE_SOURCE_DIR}/docs/man/tavelo-host.1 DESTINATION ${CMAKE_BINARY_DIR}/man)
  execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/tavelo-host.1)
  install(FILES ${CMAKE_BINARY_DIR}/man/tavelo-host.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT host)
endif()

# ---- the public headers ----
# The public surface: the container and its controls' sites, dispatch and the registry,
# variants and dates, driving a form (input, the message queue, backends, screenshots), the
# registration entry points and the raster class. Everything these include is installed with
# them, and nothing else: the rest of src/ stays private.
set(TAVELO_PUBLIC_HEADERS
  platform/control/Container.h
  platform/com/Dispatch.h
  platform/com/Registry.h
  platform/automation/Variant.h
  platform/dates/Dates.h
  platform/locale/Locale.h
  platform/ui/Window.h
  platform/ui/Input.h
  platform/ui/MessageQueue.h
  platform/ui/WindowSystem.h
  platform/ui/Backends.h
  platform/ui/Screen.h
  platform/gdi/Png.h
  frame/EntryPoints.h
  gfx/clsGFX_2D.h)

# Follows the quoted includes from `roots`; every one must name a header below src/.
function(tavelo_header_closure out)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST seen)
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${header})
      message(FATAL_ERROR "public header includes \"${header}\", which is not below src/")
    endif()
    list(APPEND seen ${header})
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/${header})
    file(STRINGS ${CMAKE_SOURCE_DIR}/src/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
      list(APPEND pending ${included})
    endforeach()
  endwhile()
  list(SORT seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

tavelo_header_closure(installed_headers ${TAVELO_PUBLIC_HEADERS})
foreach(header IN LISTS installed_headers)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/src/${header}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavelo/${dir} COMPONENT development)
endforeach()

# ---- pkg-config ----
# The prefix is found from the file's own place, so the tree can be moved or unpacked anywhere.
file(RELATIVE_PATH pc_to_prefix
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/tavelo.pc.in ${CMAKE_BINARY_DIR}/tavelo.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tavelo.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# ---- the CMake package ----
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tavelo)
install(EXPORT TaveloTargets NAMESPACE Tavelo:: DESTINATION ${package_dir}
  COMPONENT development)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/TaveloConfig.cmake.in
  ${CMAKE_BINARY_DIR}/TaveloConfig.cmake INSTALL_DESTINATION ${package_dir})
# A new minor version adds, a new major version breaks: SameMajorVersion.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/TaveloConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/TaveloConfig.cmake ${CMAKE_BINARY_DIR}/TaveloConfigVersion.cmake
  DESTINATION ${package_dir} COMPONENT development)

include(${CMAKE_SOURCE_DIR}/cmake/TaveloPackage.cmake)

# Debian packages through CPack, one per install component, the way Debian splits a library:
#   libtavelo1     the two shared libraries (runtime)
#   libtavelo-dev  headers, the unversioned .so links, tavelo.pc and the CMake package
#   tavelo-host    the host program, when it is built
# `make deb` builds them from build/default into build/default/packages.

# Packages are built from an already built tree: installing must not rebuild the test suite.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(installables DEPENDS tavelo tavelo_platform)
if(TARGET tavelo-host)
  add_dependencies(installables tavelo-host)
endif()

set(deb_components runtime development)
if(TARGET tavelo-host)
  list(APPEND deb_components host)
endif()

# Every package carries its copyright file and its changelog, compressed without a timestamp
# so that two builds give the same bytes.
set(deb_doc_dir ${CMAKE_BINARY_DIR}/debian-doc)
file(MAKE_DIRECTORY ${deb_doc_dir})
foreach(component IN LISTS deb_components)
  if(component STREQUAL "runtime")
    set(package libtavelo${PROJECT_VERSION_MAJOR})
  elseif(component STREQUAL "development")
    set(package libtavelo-dev)
  else()
    set(package tavelo-host)
  endif()
  set(deb_package_${component} ${package})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in
    ${deb_doc_dir}/${package}/changelog @ONLY)
  execute_process(COMMAND gzip -9nf ${deb_doc_dir}/${package}/changelog)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright ${deb_doc_dir}/${package}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavelo)
set(CPACK_PACKAGE_VENDOR "Tavelo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tavelo developers <dev@tavelo.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${deb_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/src)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${deb_package_runtime})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The loader's cache is refreshed through dpkg's ldconfig trigger; maintainer scripts of our own
# (which keep CPack from writing ones that call ldconfig) only do what every library's do.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/triggers
  ${CMAKE_SOURCE_DIR}/cmake/debian/postinst ${CMAKE_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Text needs a font that fontconfig finds for the classic sans family.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "owner-drawn date, button and progress controls
Tavelo is a C++20 library of owner-drawn controls: DateBox, a date and time
entry field with a month-calendar popup; CommandBox, a picture push button;
ProgressBox, a gradient progress bar with a time estimate; and the raster
class they draw through. It carries a small platform layer of its own
(windows, drawing, automation, dates) with a headless window system.

This package holds the shared libraries.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtavelo-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "owner-drawn date, button and progress controls - development files
Tavelo is a C++20 library of owner-drawn controls (DateBox, CommandBox,
ProgressBox) on a platform layer of its own.

This package holds the public headers, the pkg-config file tavelo.pc and
the CMake package (find_package(Tavelo)).")

set(CPACK_DEBIAN_HOST_PACKAGE_NAME tavelo-host)
set(CPACK_DEBIAN_HOST_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_HOST_DEPENDS runtime)
set(CPACK_COMPONENT_HOST_DESCRIPTION "host program for the Tavelo controls
tavelo-host loads the Tavelo control library the way a form designer does,
shows forms in a window or headless and lets Lua scripts drive them.")

include(CPack)

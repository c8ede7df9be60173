# What `cmake --install` puts where, and the Debian packages CPack makes of
# it, split as Debian splits a library: kovdgm (the command, its PNG drawer
# and manual page), libkovdgm0 (the shared library) and libkovdgm-dev
# (public headers, static libraries, the CMake package with kovdgm::kovdgm,
# kovdgm::host and kovdgm::shared, pkg-config). Each carries its copyright
# and changelog.
include(CMakePackageConfigHelpers)

set(KOVDGM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kovdgm)
set(KOVDGM_INSTALLED_TARGETS kovdgm)
if(KOVDGM_BUILD_SHARED)
  list(APPEND KOVDGM_INSTALLED_TARGETS kovdgm_shared)
endif()

# The static host has link dependencies of its own (pugixml, threads), so it has its own export set: a program that uses only the
# component or the shared library finds the package without them.
install(TARGETS ${KOVDGM_INSTALLED_TARGETS} EXPORT kovdgmTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS kovdgm_host EXPORT kovdgmHostTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The static libraries without their debugging information, as the
# packages' programs and shared library are stripped.
install(CODE "
  foreach(archive libkovdgm.a libkovdgm_host.a)
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/\${archive}\")
    if(EXISTS \"\${path}\" AND EXISTS \"${CMAKE_STRIP}\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \"\${path}\")
    endif()
  endforeach()" COMPONENT development)
install(DIRECTORY include/kovdgm DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT development)
install(EXPORT kovdgmTargets NAMESPACE kovdgm:: DESTINATION ${KOVDGM_CMAKE_DIR}
  COMPONENT development)
install(EXPORT kovdgmHostTargets NAMESPACE kovdgm:: DESTINATION ${KOVDGM_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(cmake/kovdgmConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kovdgmConfig.cmake INSTALL_DESTINATION ${KOVDGM_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kovdgmConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kovdgmConfig.cmake
  ${PROJECT_BINARY_DIR}/kovdgmConfigVersion.cmake DESTINATION ${KOVDGM_CMAKE_DIR}
  COMPONENT development)

if(KOVDGM_BUILD_SHARED)
  # Relative to the .pc file, so the installed tree can be moved.
  file(RELATIVE_PATH KOVDGM_PC_TO_PREFIX
    /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  configure_file(cmake/kovdgm.pc.in ${PROJECT_BINARY_DIR}/kovdgm.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/kovdgm.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kovdgm
  COMPONENT command)
# Each package's copyright and changelog (compressed, as Debian keeps them).
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog VERBATIM)
add_custom_target(kovdgm_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
foreach(package IN ITEMS command:kovdgm runtime:libkovdgm0 development:libkovdgm-dev)
  string(REPLACE ":" ";" package ${package})
  list(GET package 0 component)
  list(GET package 1 name)
  install(FILES cmake/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${component})
endforeach()

if(KOVDGM_BUILD_CLI)
  install(TARGETS kovdgm_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT command)
  if(KOVDGM_DRAW_PNG_IN_HELPER)
    install(TARGETS kovdgm_png RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kovdgm
      COMPONENT command)
  endif()
  # The manual page is the command's own --help and --version, so it never
  # disagrees with the program.
  find_program(KOVDGM_HELP2MAN help2man)
  if(KOVDGM_HELP2MAN)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/kovdgm.1 ${PROJECT_BINARY_DIR}/kovdgm.1.gz
      COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/man_page.sh ${KOVDGM_HELP2MAN}
        $<TARGET_FILE:kovdgm_cli> ${PROJECT_BINARY_DIR}/kovdgm.1
      COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/kovdgm.1 > ${PROJECT_BINARY_DIR}/kovdgm.1.gz
      DEPENDS kovdgm_cli ${PROJECT_SOURCE_DIR}/cmake/man_page.sh VERBATIM)
    add_custom_target(kovdgm_man ALL DEPENDS ${PROJECT_BINARY_DIR}/kovdgm.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/kovdgm.1.gz
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT command)
  else()
    message(STATUS "help2man not found: the manual page of kovdgm is not built")
  endif()
endif()

# A project that builds this one as its subproject makes its own packages.
if(NOT CMAKE_SOURCE_DIR STREQUAL PROJECT_SOURCE_DIR)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovdgm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description is its own, first line the synopsis (CPack
# indents the rest; an empty line parts paragraphs).
set(CPACK_PACKAGE_CONTACT "KovDgmLayout maintainers <maintainers@kovdgm.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The test build carries debugging information; the packages do not.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL command runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The runtime libraries (libc, libstdc++, pugixml ...) from what the
# binaries link, and librsvg, which PNG pictures load when they are drawn.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME kovdgm)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_COMMAND_PACKAGE_DEPENDS "librsvg2-2")
set(CPACK_DEBIAN_COMMAND_DESCRIPTION
  "lays out process diagrams in BPMN and JSON documents
kovdgm lays out process diagrams automatically: pools, swimlanes, start
symbols, activities, events, gateways, connections and group boxes are
planned on a grid from the diagram's process threads, then every symbol
gets its new position and the document is saved, BPMN 2.0 files changing in
their diagram interchange only. It lays out many files at once, checks
whether files are laid out already (layout --check), reports the drawing
quality of documents (check) and draws them as SVG or PNG pictures.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libkovdgm0)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "librsvg2-2")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# ldconfig runs once per installation through its trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/cmake/debian/runtime/triggers)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "process diagram layout library (shared library)
libkovdgm lays out process diagrams: pools, swimlanes, symbols, connections
and group boxes planned on a grid from the diagram's process threads. It
reads and writes BPMN 2.0 and its own JSON documents and draws SVG and PNG
pictures; a program with its own diagram model plugs it in through the C
interface as a table of functions.

This package holds the shared library, libkovdgm.so.0.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkovdgm-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
# kovdgm::host's users also need pugixml's development files.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_RECOMMENDS "libpugixml-dev, pkgconf | pkg-config")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "process diagram layout library (development files)
libkovdgm lays out process diagrams: pools, swimlanes, symbols, connections
and group boxes planned on a grid from the diagram's process threads.

This package holds the C and C++ headers, the static libraries (the layout
component and its host), the CMake package (find_package(kovdgm CONFIG):
kovdgm::kovdgm, kovdgm::host, kovdgm::shared) and the pkg-config file.")
include(CPack)

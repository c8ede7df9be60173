# What `cmake --install` puts where, and the Debian package CPack makes of
# it: libraries, public headers, the command and its manual page, a CMake
# package (kovdgm::kovdgm, kovdgm::host, kovdgm::shared), pkg-config, README.
include(CMakePackageConfigHelpers)

set(KOVDGM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kovdgm)
set(KOVDGM_INSTALLED_TARGETS kovdgm)
if(KOVDGM_BUILD_SHARED)
  list(APPEND KOVDGM_INSTALLED_TARGETS kovdgm_shared)
endif()

# The static host has link dependencies of its own (pugixml, threads), so it has its own export set: a program that uses only the
# component or the shared library finds the package without them.
install(TARGETS ${KOVDGM_INSTALLED_TARGETS} EXPORT kovdgmTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS kovdgm_host EXPORT kovdgmHostTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/kovdgm DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT kovdgmTargets NAMESPACE kovdgm:: DESTINATION ${KOVDGM_CMAKE_DIR})
install(EXPORT kovdgmHostTargets NAMESPACE kovdgm:: DESTINATION ${KOVDGM_CMAKE_DIR})
configure_package_config_file(cmake/kovdgmConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kovdgmConfig.cmake INSTALL_DESTINATION ${KOVDGM_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kovdgmConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kovdgmConfig.cmake
  ${PROJECT_BINARY_DIR}/kovdgmConfigVersion.cmake DESTINATION ${KOVDGM_CMAKE_DIR})

if(KOVDGM_BUILD_SHARED)
  # Relative to the .pc file, so the installed tree can be moved.
  file(RELATIVE_PATH KOVDGM_PC_TO_PREFIX
    /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  configure_file(cmake/kovdgm.pc.in ${PROJECT_BINARY_DIR}/kovdgm.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/kovdgm.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kovdgm)

if(KOVDGM_BUILD_CLI)
  install(TARGETS kovdgm_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(KOVDGM_DRAW_PNG_IN_HELPER)
    install(TARGETS kovdgm_png RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kovdgm)
  endif()
  # The manual page is the command's own --help and --version, so it never
  # disagrees with the program.
  find_program(KOVDGM_HELP2MAN help2man)
  if(KOVDGM_HELP2MAN)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/kovdgm.1
      COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/man_page.sh ${KOVDGM_HELP2MAN}
        $<TARGET_FILE:kovdgm_cli> ${PROJECT_BINARY_DIR}/kovdgm.1
      DEPENDS kovdgm_cli ${PROJECT_SOURCE_DIR}/cmake/man_page.sh VERBATIM)
    add_custom_target(kovdgm_man ALL DEPENDS ${PROJECT_BINARY_DIR}/kovdgm.1)
    install(FILES ${PROJECT_BINARY_DIR}/kovdgm.1
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "lays out process diagrams: pools, lanes, symbols, connections, group boxes")
set(CPACK_PACKAGE_CONTACT "KovDgmLayout maintainers <maintainers@kovdgm.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The test build carries debugging information; the package does not.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The runtime libraries (libc, libstdc++, pugixml ...) from what the
# binaries link, and librsvg, which PNG pictures load when they are drawn;
# kovdgm::host's users also need pugixml's development files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "librsvg2-2")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpugixml-dev, pkgconf | pkg-config")
include(CPack)

# Installs the programs, the library with the headers its public header needs,
# and a CMake package (find_package(settle CONFIG REQUIRED), then link
# settle::settle); the user's guide, the examples and the manual pages (the
# Python package's rules are in src/bindings); and makes the Debian package
# of it all (cpack -G DEB).
include(CMakePackageConfigHelpers)

set(SETTLE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/settle)
set(settle_programs foundation-settlement settlement-time)
if(TARGET settlement-map)
  list(APPEND settle_programs settlement-map)
endif()
install(TARGETS ${settle_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS settle EXPORT settleTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/settle/settle.h include/settle/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/settle)
# The headers of plain values that settle.h reaches, under include/settle/ by
# folder; each includes only the standard library and its neighbours.
foreach(header
    model/Consolidation.h
    model/ConsolidationResults.h
    model/Problem.h
    model/Results.h
    model/Units.h
    record/Failure.h)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES src/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/settle/${dir})
endforeach()
install(EXPORT settleTargets NAMESPACE settle:: DESTINATION ${SETTLE_CMAKE_DIR})
configure_package_config_file(cmake/settleConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/settleConfig.cmake INSTALL_DESTINATION ${SETTLE_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/settleConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/settleConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/settleConfigVersion.cmake DESTINATION ${SETTLE_CMAKE_DIR})

# The user's guide under share/doc/settle: the README, and docs/ with the
# pictures its pages show, laid out as in the source so that their links hold;
# the licence beside them (as copyright too, where Debian looks for it).
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md" PATTERN "*.svg" PATTERN "*.png")
# The example decks, their consolidation files and the example program built
# against the library.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/settle/examples
  FILES_MATCHING PATTERN "*.dat" PATTERN "*.con" REGEX "/consumer/[^/]+$")
# The manual pages; the study's only with the Python package it runs.
set(settle_man_pages man/foundation-settlement.1 man/settlement-time.1)
if(TARGET settlement-map)
  list(APPEND settle_man_pages man/settlement-map.1)
endif()
if(TARGET settle-python)
  list(APPEND settle_man_pages man/settle-study.1)
endif()
install(FILES ${settle_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A Debian package of all that is installed (cpack -G DEB in the build
# folder): the programs, the library with its headers and CMake package, the
# guide, the examples, the manual pages and, when built, the Python package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME settle)
set(CPACK_PACKAGE_VENDOR "the settle authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the settle authors <settle@example.org>" CACHE STRING
  "The Debian package's maintainer")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The package's long description, below its summary (the project's).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "foundation-settlement computes the consolidation settlement of
foundations and fills on a horizontally layered soil profile: rectangular
footings and mats of any orientation, circular tanks and spreading fills, by
Boussinesq influence values and the layers' compressibility curves or slopes,
writing a report of Tables 1 to 7, a results data file and a computation log.
settlement-map draws a deck's settlement contours on an A3 sheet (SVG), or a
page with the depth profile of every settlement point (HTML). settlement-time
computes the settlement of a deck's points with time from its consolidation
file, as a CSV table, an SVG chart or an HTML page.

Also the library settle with its headers and CMake package, the user's guide,
example decks, manual pages and the Python package settle with its Monte
Carlo studies (python3 -m settle.study).")
# The programs and the Python module without their debugging symbols (the
# library is an archive, which is never stripped).
set(CPACK_STRIP_FILES ON)
# The libraries the programs and the Python module link, as dpkg-shlibdeps
# finds them, when it is there.
find_program(SETTLE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SETTLE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
if(TARGET settle-python)
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)$" "\\2" settle_python_minor "${SETTLE_PYTHON_VERSION}")
  math(EXPR settle_python_next "${settle_python_minor} + 1")
  string(REGEX REPLACE "\\.[0-9]+$" ".${settle_python_next}" settle_python_next "${SETTLE_PYTHON_VERSION}")
  # _settle is built for one interpreter version and NumPy's ABI.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "python3 (>= ${SETTLE_PYTHON_VERSION}), python3 (<< ${settle_python_next}), python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-distributed")
endif()
include(CPack)

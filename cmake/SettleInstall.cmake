# Installs the programs, the library with the headers its public header needs,
# and a CMake package: find_package(settle CONFIG REQUIRED), then link
# settle::settle.
include(CMakePackageConfigHelpers)

set(SETTLE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/settle)
set(settle_programs foundation-settlement)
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

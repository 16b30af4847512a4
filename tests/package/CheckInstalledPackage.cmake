# Installs the build into a fresh prefix, builds the example consumer against
# the installed package alone (find_package, settle::settle) with a folder of
# its own first on its include path holding headers named as the library's,
# and runs it on the tank example: the library's headers are found beside
# settle.h, never the consumer's.
# Run with -DBUILD_DIR=<build> -DSOURCE_DIR=<project root> -DWORK=<scratch>
# -DGENERATOR=<generator> -DCXX=<compiler>.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/usr
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
foreach(header settle/settle.h settle/version.h settle/model/Consolidation.h
    settle/model/ConsolidationResults.h settle/model/Problem.h settle/model/Results.h
    settle/model/Units.h settle/record/Failure.h)
  if(NOT EXISTS ${WORK}/usr/include/${header})
    message(FATAL_ERROR "not installed: include/${header}")
  endif()
endforeach()
# Nothing of the computation's inside is installed.
file(GLOB_RECURSE installed RELATIVE ${WORK}/usr/include ${WORK}/usr/include/*.h)
list(SORT installed)
set(expected settle/model/Consolidation.h settle/model/ConsolidationResults.h
  settle/model/Problem.h settle/model/Results.h settle/model/Units.h
  settle/record/Failure.h settle/settle.h settle/version.h)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed headers: ${installed}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/consumer -B ${WORK}/consumer
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${WORK}/usr
    "-DCMAKE_CXX_FLAGS=-I${SOURCE_DIR}/tests/package/decoy"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the consumer does not configure against the installed package")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/consumer RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the consumer does not build against the installed package")
endif()
execute_process(COMMAND ${WORK}/consumer/point-settlements
    ${SOURCE_DIR}/examples/tank-on-soft-clay.dat
  OUTPUT_VARIABLE totals RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT totals MATCHES "(^|\n)point  1     502\\.732 mm\n")
  message(FATAL_ERROR "the consumer printed (status ${status}):\n${totals}")
endif()
message(STATUS "consumer on the installed package:\n${totals}")

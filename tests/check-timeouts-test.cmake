# The check that every test has a time limit (cmake/check-timeouts.cmake), fed CTest folders written
# by hand (tests/data/timeouts/): one whose tests all have a TIMEOUT passes; one with three tests
# that have none (no TIMEOUT among their properties, no properties at all, a TIMEOUT of 0) fails and
# names those three, and not the one that has a limit.
#   cmake -DDATA=tests/data/timeouts -DWORK=<scratch folder> -P tests/check-timeouts-test.cmake
foreach(variable DATA WORK)
  if(NOT ${variable})
    message(FATAL_ERROR "usage: cmake -DDATA=<fixtures> -DWORK=<scratch folder> -P check-timeouts-test.cmake")
  endif()
endforeach()
get_filename_component(check ${CMAKE_CURRENT_LIST_DIR}/../cmake/check-timeouts.cmake ABSOLUTE)

# Runs the check on a copy of a fixture (CTest writes into the folder it reads).
function(run_check fixture status_var output_var)
  file(REMOVE_RECURSE ${WORK}/${fixture})
  file(COPY ${DATA}/${fixture} DESTINATION ${WORK})
  execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${WORK}/${fixture} -P ${check}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${status_var} ${status} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(timed status output)
if(NOT status EQUAL 0 OR NOT output MATCHES "all 2 tests of [^\n]*/timed have a TIMEOUT")
  message(FATAL_ERROR "every test of timed/ has a TIMEOUT, yet the check said (status ${status}):\n${output}")
endif()

run_check(untimed status output)
if(status EQUAL 0)
  message(FATAL_ERROR "three tests of untimed/ have no TIMEOUT, yet the check passed:\n${output}")
endif()
# CMake's error text indents the list and spaces it out: each name on a line of its own.
foreach(name labelled bare zero)
  if(NOT output MATCHES "tests without a TIMEOUT:.*\n +${name}\n")
    message(FATAL_ERROR "the check must name ${name}, which has no TIMEOUT; it said:\n${output}")
  endif()
endforeach()
if(output MATCHES "\n +timed\n")
  message(FATAL_ERROR "the check named timed, which has a TIMEOUT; it said:\n${output}")
endif()
message(STATUS "the check passes a folder whose tests all have a TIMEOUT and names the three that have none")

# The layering check on the small tree in layers/: with the tree's own links it names exactly its
# two offences, one line each, and fails; with the links those includes ask for (a cycle among
# them) it passes and names none.
#
#   cmake -DCHECK=cmake/CheckLayers.cmake -P tests/build/layers_check_test.cmake
cmake_minimum_required(VERSION 3.20)
set(tree "${CMAKE_CURRENT_LIST_DIR}/layers")

function(run_check graph rc_out lines_out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DGRAPH=${tree}/${graph} -P "${CHECK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  string(REPLACE "\n" ";" lines "${out}${err}")
  list(FILTER lines INCLUDE REGEX " includes ")
  set(${rc_out} "${rc}" PARENT_SCOPE)
  set(${lines_out} "${lines}" PARENT_SCOPE)
endfunction()

set(failures)
run_check(graph.cmake rc lines)
set(expected
    "mid/Mid.cpp includes top/Top.h, but lib_mid does not link lib_top"
    "app/main.cpp includes loose/Loose.h, but app does not link lib_loose")
if(rc EQUAL 0)
  list(APPEND failures "the tree with two offences passed")
endif()
if(NOT lines STREQUAL expected)
  string(REPLACE ";" "\n  " got "${lines}")
  list(APPEND failures "the tree with two offences gave these lines:\n  ${got}")
endif()

run_check(linked.cmake rc lines)
if(NOT rc EQUAL 0 OR lines)
  list(APPEND failures "the tree with every link failed (${rc}): ${lines}")
endif()

run_check(absent.cmake rc lines)
if(rc EQUAL 0)
  list(APPEND failures "a missing graph passed")
endif()

if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()

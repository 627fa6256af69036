# The secondary build beside the primary one: a primary build with tests (or with the fuzz
# targets) also configures the same sources with OMBRELTA_VARIANT=secondary in `secondary/` under
# its own build folder and builds it with every build of its own. With tests, its tests (those of
# what the variant changes: tests/CMakeLists.txt) run in the same CTest run, named with the prefix
# `secondary.`, so one command builds and tests both variants, with one summary; with the benchmarks, it builds its own. In a fuzzing build without
# tests, only its fuzz targets are built (tests/fuzz/run-fuzzers runs both variants'). The
# secondary is built as the primary is: the same compiler, build type, flags, warnings as errors
# and sanitizers.
option(OMBRELTA_SECONDARY_TESTS
  "With the tests or fuzz targets of the primary variant, build (and test) the secondary one too" ON)
if((OMBRELTA_TESTS OR OMBRELTA_FUZZ) AND OMBRELTA_SECONDARY_TESTS AND OMBRELTA_VARIANT STREQUAL "primary")
  include(ExternalProject)
  set(secondary_dir ${PROJECT_BINARY_DIR}/secondary)
  # With tests, the whole secondary build (its default build command, which under Makefiles shares
  # the parent's job slots); in a fuzzing build alone, its fuzz targets.
  set(secondary_build "")
  if(NOT OMBRELTA_TESTS)
    if(CMAKE_GENERATOR MATCHES "Makefiles")
      set(secondary_build BUILD_COMMAND "$(MAKE)" -C ${secondary_dir} fuzz_targets)
    else()
      set(secondary_build BUILD_COMMAND ${CMAKE_COMMAND} --build ${secondary_dir} --target fuzz_targets)
    endif()
  endif()
  # The C compiler only when the primary has one (the benchmarks' helpers are in C).
  set(secondary_c_compiler "")
  if(CMAKE_C_COMPILER)
    set(secondary_c_compiler -DCMAKE_C_COMPILER:FILEPATH=${CMAKE_C_COMPILER})
  endif()
  ExternalProject_Add(secondary
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${secondary_dir}
    CMAKE_CACHE_ARGS
      -DOMBRELTA_VARIANT:STRING=secondary
      -DOMBRELTA_TESTS:BOOL=${OMBRELTA_TESTS}
      -DOMBRELTA_BENCH:BOOL=${OMBRELTA_BENCH}
      -DOMBRELTA_FUZZ:BOOL=${OMBRELTA_FUZZ}
      -DOMBRELTA_WERROR:BOOL=${OMBRELTA_WERROR}
      -DOMBRELTA_SANITIZE:STRING=${OMBRELTA_SANITIZE_LIST}
      -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
      -DCMAKE_CXX_COMPILER:FILEPATH=${CMAKE_CXX_COMPILER}
      ${secondary_c_compiler}
      -DCMAKE_CXX_FLAGS:STRING=${CMAKE_CXX_FLAGS}
      -DCMAKE_CXX_FLAGS_RELEASE:STRING=${CMAKE_CXX_FLAGS_RELEASE}
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO:STRING=${CMAKE_CXX_FLAGS_RELWITHDEBINFO}
      -DCMAKE_CXX_FLAGS_DEBUG:STRING=${CMAKE_CXX_FLAGS_DEBUG}
    ${secondary_build}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND "")
  if(OMBRELTA_TESTS)
    # Read by CTest when it runs: the secondary's tests, or one failing test when they were not
    # built.
    set(secondary_tests ${PROJECT_BINARY_DIR}/secondary_tests.cmake)
    file(WRITE ${secondary_tests}
      "if(EXISTS \"${secondary_dir}/tests/CTestTestfile.cmake\")\n"
      "  include(\"${secondary_dir}/tests/CTestTestfile.cmake\")\n"
      "else()\n"
      "  add_test(secondary_NOT_BUILT secondary_NOT_BUILT)\n"
      "  set_tests_properties(secondary_NOT_BUILT PROPERTIES TIMEOUT 10)\n"
      "endif()\n")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${secondary_tests})
  endif()
endif()

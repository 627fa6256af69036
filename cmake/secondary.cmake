# The secondary build beside the primary one's tests: a build with tests of the primary variant
# also configures the same sources with OMBRELTA_VARIANT=secondary in `secondary/` under its own
# build folder, builds it with every build of its own, and runs its tests in the same CTest run,
# named with the prefix `secondary.`. So one command builds and tests both variants, with one
# summary. The secondary is built as the primary is: the same compiler, build type, flags, warnings
# as errors and sanitizers.
option(OMBRELTA_SECONDARY_TESTS "With the tests of the primary variant, build and test the secondary one too" ON)
if(OMBRELTA_TESTS AND OMBRELTA_SECONDARY_TESTS AND OMBRELTA_VARIANT STREQUAL "primary")
  include(ExternalProject)
  set(secondary_dir ${PROJECT_BINARY_DIR}/secondary)
  ExternalProject_Add(secondary
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${secondary_dir}
    CMAKE_CACHE_ARGS
      -DOMBRELTA_VARIANT:STRING=secondary
      -DOMBRELTA_TESTS:BOOL=ON
      -DOMBRELTA_WERROR:BOOL=${OMBRELTA_WERROR}
      -DOMBRELTA_SANITIZE:BOOL=${OMBRELTA_SANITIZE}
      -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
      -DCMAKE_CXX_COMPILER:FILEPATH=${CMAKE_CXX_COMPILER}
      -DCMAKE_CXX_FLAGS:STRING=${CMAKE_CXX_FLAGS}
      -DCMAKE_CXX_FLAGS_RELEASE:STRING=${CMAKE_CXX_FLAGS_RELEASE}
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO:STRING=${CMAKE_CXX_FLAGS_RELWITHDEBINFO}
      -DCMAKE_CXX_FLAGS_DEBUG:STRING=${CMAKE_CXX_FLAGS_DEBUG}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND "")
  # Read by CTest when it runs: the secondary's tests, or one failing test when they were not built.
  set(secondary_tests ${PROJECT_BINARY_DIR}/secondary_tests.cmake)
  file(WRITE ${secondary_tests}
    "if(EXISTS \"${secondary_dir}/tests/CTestTestfile.cmake\")\n"
    "  include(\"${secondary_dir}/tests/CTestTestfile.cmake\")\n"
    "else()\n"
    "  add_test(secondary_NOT_BUILT secondary_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${secondary_tests})
endif()

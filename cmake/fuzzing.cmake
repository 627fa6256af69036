# libFuzzer targets (the `fuzz` preset): clang only. Every library of the program is compiled with
# the fuzzer's coverage instrumentation and with AddressSanitizer and UndefinedBehaviorSanitizer,
# so that the fuzzer is guided through the program's own code and any memory or arithmetic fault it
# reaches stops the run.
option(OMBRELTA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(OMBRELTA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "OMBRELTA_FUZZ needs clang's libFuzzer; the compiler is ${CMAKE_CXX_COMPILER_ID}")
  endif()
  if(OMBRELTA_SANITIZE)
    message(FATAL_ERROR "OMBRELTA_FUZZ brings its own sanitizers; leave OMBRELTA_SANITIZE off")
  endif()
  target_compile_options(ombrelta_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(ombrelta_options INTERFACE -fsanitize=address,undefined)
endif()

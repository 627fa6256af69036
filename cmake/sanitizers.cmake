# The sanitizers of the whole build: OMBRELTA_SANITIZE lists them, separated by ';' or ','.
#   address;undefined  AddressSanitizer and UndefinedBehaviorSanitizer (the `sanitize` preset);
#                      ON means the same
#   thread             ThreadSanitizer, for the sweeps' worker threads (the `tsan` preset); it
#                      cannot run beside AddressSanitizer
# Empty or OFF: none. Any sanitizer runs on the shared C++ runtime, so the targets that link the
# runtime statically test `if(NOT OMBRELTA_SANITIZE)` and stay dynamic under any of them.
set(OMBRELTA_SANITIZE "" CACHE STRING "Sanitizers: address;undefined (or ON), thread, or empty")
if(OMBRELTA_SANITIZE)
  string(REPLACE "," ";" ombrelta_sanitizers "${OMBRELTA_SANITIZE}")
  if(ombrelta_sanitizers STREQUAL "ON" OR ombrelta_sanitizers STREQUAL "TRUE"
     OR ombrelta_sanitizers STREQUAL "1")
    set(ombrelta_sanitizers address undefined)
  endif()
  foreach(sanitizer IN LISTS ombrelta_sanitizers)
    if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "OMBRELTA_SANITIZE lists address, undefined or thread, not '${sanitizer}'")
    endif()
  endforeach()
  if("thread" IN_LIST ombrelta_sanitizers AND "address" IN_LIST ombrelta_sanitizers)
    message(FATAL_ERROR "OMBRELTA_SANITIZE: thread and address cannot be combined")
  endif()
  list(JOIN ombrelta_sanitizers "," ombrelta_sanitize_flag)
  # The same list with commas, for a build that configures another (cmake/secondary.cmake): a ';'
  # would split its command line.
  set(OMBRELTA_SANITIZE_LIST "${ombrelta_sanitize_flag}")
  target_compile_options(ombrelta_options INTERFACE
    -fsanitize=${ombrelta_sanitize_flag} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(ombrelta_options INTERFACE -fsanitize=${ombrelta_sanitize_flag})
else()
  set(OMBRELTA_SANITIZE_LIST "")
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build (the `sanitize` preset).
option(OMBRELTA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(OMBRELTA_SANITIZE)
  target_compile_options(ombrelta_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(ombrelta_options INTERFACE -fsanitize=address,undefined)
endif()

# Compiler settings shared by every target of the project.
#
# Floating point: the design formulas are written so that each one is evaluated in the evaluation
# type (double; float in the secondary variant) from float operands in a fixed operand order and
# stored to float at once. Contraction into fused multiply-adds would change results with the
# optimiser's choices, so it is turned off everywhere, and -ffast-math is never used. In the
# secondary variant a double constant or operand would quietly widen a formula's arithmetic, so
# there any promotion of a float to double is an error, on every target.
#
# The program never reads errno after an elementary function, so the functions need not set it:
# the compiler may then treat them as pure, merge two calls on one argument and pair a sine with
# a cosine. Their results are the same.
add_library(ombrelta_options INTERFACE)
target_compile_options(ombrelta_options INTERFACE
  -ffp-contract=off
  -fno-fast-math
  -fno-math-errno
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnull-dereference
  -Wimplicit-fallthrough -Wformat=2 -Wnon-virtual-dtor
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op>
  $<$<BOOL:${OMBRELTA_WERROR}>:-Werror>
  $<$<STREQUAL:${OMBRELTA_VARIANT},secondary>:-Werror=double-promotion>)

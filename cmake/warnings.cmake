# Compiler settings shared by every target of the project.
#
# Floating point: the design formulas are written so that each one is evaluated in double from
# float operands in a fixed operand order and stored to float at once. Contraction into fused
# multiply-adds would change results with the optimiser's choices, so it is turned off everywhere,
# and -ffast-math is never used.
add_library(ombrelta_options INTERFACE)
target_compile_options(ombrelta_options INTERFACE
  -ffp-contract=off
  -fno-fast-math
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnull-dereference
  -Wimplicit-fallthrough -Wformat=2 -Wnon-virtual-dtor
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op>
  $<$<BOOL:${OMBRELTA_WERROR}>:-Werror>)

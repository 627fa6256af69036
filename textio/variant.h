// Which of the program's two build variants this is: the one flag that every difference between
// them is chosen from.
//
// Both variants come from the same sources and share every text, layout, dialogue step and
// formula. The secondary one evaluates the design formulas in float (geometry/arith.h chooses its
// evaluation type from the flag below) and differs in four behaviours of its text conventions,
// each chosen in a header of its own from the same flag: how console lines are sent
// (console_lines.h), whether the normal end writes a stop line (normal_end.h), what a blank report
// file name leads to (blank_name.h) and which numbers a refused open shows (open_errors.h).
#pragma once

// Set by the build for every target (CMake's OMBRELTA_VARIANT): 0 primary, 1 secondary.
#ifndef OMBRELTA_SECONDARY
#error "OMBRELTA_SECONDARY is not set: link the target with ombrelta_options"
#endif

namespace ombrelta {

/// True in the secondary variant, whose arithmetic is all in 32-bit floats.
inline constexpr bool kSecondaryVariant = OMBRELTA_SECONDARY != 0;

}  // namespace ombrelta

// The evaluation type of every design formula, and the two conversions around it.
//
// Every design quantity is stored as a float. Each formula is evaluated in `Wide` from float
// operands, in the operand order written, and its result is stored back to float at once:
//
//   g.DM = narrow((std::sin(wide(g.THS)) * (Wide{4} * wide(g.F))) / (...));
//
// `wide` and `narrow` make every widening and every store visible. `Wide` is the one place where
// the evaluation precision is chosen: double in the primary build, float in the secondary one.
// Constants are written in `Wide` (`Wide{4}`, never `4.0`), so that in the secondary build every
// operation is a float operation, the elementary functions called on `wide(...)` operands are
// the float ones, and no formula changes between the two.
#pragma once

#include <type_traits>

// kSecondaryVariant: the build variant's one flag, set by the build for every target. A file
// compiled without it would evaluate in another type than the engine it calls, and does not
// compile.
#include "textio/variant.h"

namespace ombrelta {

/// The evaluation type of the design formulas.
using Wide = std::conditional_t<kSecondaryVariant, float, double>;

/// A float operand widened to the evaluation type (exact).
constexpr Wide wide(float x) { return static_cast<Wide>(x); }

/// A formula's result stored as a float (rounded to nearest).
constexpr float narrow(Wide x) { return static_cast<float>(x); }

}  // namespace ombrelta

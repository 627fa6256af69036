// The evaluation type of every design formula, and the two conversions around it.
//
// Every design quantity is stored as a float. Each formula is evaluated in `Wide` from float
// operands, in the operand order written, and its result is stored back to float at once:
//
//   g.DM = narrow((std::sin(wide(g.THS)) * (4.0 * wide(g.F))) / (...));
//
// `wide` and `narrow` make every widening and every store visible. `Wide` is the one place where
// the evaluation precision is chosen; a 32-bit build would set it to float, and the elementary
// functions called on `wide(...)` operands then follow it without touching a formula.
#pragma once

namespace ombrelta {

using Wide = double;

/// A float operand widened to the evaluation type (exact).
constexpr Wide wide(float x) { return static_cast<Wide>(x); }

/// A formula's result stored as a float (rounded to nearest).
constexpr float narrow(Wide x) { return static_cast<float>(x); }

}  // namespace ombrelta

// The quadratic solver of the engine. The option 4 solver takes the subreflector's inverse
// eccentricity from it, a root of a quadratic in EINV.
#pragma once

#include <array>

namespace ombrelta {

/// A complex value as two floats.
struct Complex32 {
  float re = 0;
  float im = 0;
};

// Both roots of coef[2]·x² + coef[1]·x + coef[0] = 0. For real roots roots[0] is the one of larger
// magnitude; iflag is 1 when the discriminant is negative (complex roots), else 0. Neither a zero
// leading coefficient nor a zero intermediate is checked: the roots then come out non-finite.
void quadr(const std::array<float, 3>& coef, std::array<Complex32, 2>& roots, int& iflag);

}  // namespace ombrelta

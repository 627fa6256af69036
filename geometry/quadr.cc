// The quadratic. Every working value is a float, stored as soon as it is formed; the arithmetic
// between two stores is done in `Wide`.
#include "geometry/quadr.h"

#include <cmath>

#include "geometry/arith.h"

namespace ombrelta {

void quadr(const std::array<float, 3>& coef, std::array<Complex32, 2>& roots, int& iflag) {
  // 1. The discriminant, stored.
  const float DISC =
      narrow(wide(coef[1]) * wide(coef[1]) - (wide(coef[0]) * Wide{4}) * wide(coef[2]));

  // 2.
  iflag = DISC < 0 ? 1 : 0;

  // 3. The sign of the linear coefficient, +1 for zero.
  const Wide SGN = coef[1] < 0 ? -Wide{1} : Wide{1};

  // 4. Principal square root of DISC + 0i, in Wide. A not-a-number DISC takes the second branch
  //    and gives a not-a-number imaginary part.
  Wide R_re = Wide{0};
  Wide R_im = Wide{0};
  if (DISC >= 0) {
    R_re = std::sqrt(wide(DISC));
  } else {
    R_im = std::sqrt(-wide(DISC));
  }

  // 5. Q = −(SGN·R + b)/2. With SGN the sign of b the two terms have like signs: no cancellation,
  //    so Q carries the root of larger magnitude and the smaller one follows from c/Q.
  const Complex32 Q{narrow(-(SGN * R_re + wide(coef[1])) / Wide{2}),
                    narrow(-(SGN * R_im + Wide{0}) / Wide{2})};

  // 6. ROOTS(1) = Q / a, part by part.
  roots[0] = Complex32{narrow(wide(Q.re) / wide(coef[2])), narrow(wide(Q.im) / wide(coef[2]))};

  // 7. ROOTS(2) = (c + 0i) / Q by Smith's division: dividing through by the larger component of Q
  //    keeps the ratio r at most 1 in magnitude, so neither |Q|² nor a product overflows.
  const Wide c = wide(coef[0]);
  if (std::fabs(wide(Q.re)) > std::fabs(wide(Q.im))) {
    const Wide r = wide(Q.im) / wide(Q.re);
    const Wide k = Wide{1} / (wide(Q.re) + wide(Q.im) * r);
    roots[1].re = narrow((c + Wide{0} * r) * k);
    roots[1].im = narrow((Wide{0} - c * r) * k);
  } else {
    const Wide r = wide(Q.re) / wide(Q.im);
    const Wide k = Wide{1} / (wide(Q.im) + wide(Q.re) * r);
    roots[1].re = narrow((Wide{0} + c * r) * k);
    roots[1].im = narrow((Wide{0} * r - c) * k);
  }
}

}  // namespace ombrelta

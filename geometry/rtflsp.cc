// False position and the quadratic. Every working value is a float, stored as soon as it is
// formed; the arithmetic between two stores is done in `Wide`.
#include "geometry/rtflsp.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <utility>

#include "geometry/arith.h"

namespace ombrelta {

float rtflsp(Residual func, XV& xv, int n, float x1, float x2, float xacc, const Pause& pause) {
  assert(n >= 1 && n <= static_cast<int>(xv.size()));
  float& trial = xv[static_cast<std::size_t>(n - 1)];

  // 1. The residuals at the two ends.
  trial = x1;
  float FL = func(xv);
  trial = x2;
  float FH = func(xv);

  // 2. Same sign at both ends: say so, then search all the same. The product of two floats is
  //    exact in double, so only a true sign agreement pauses; a zero end (the root itself) and a
  //    not-a-number end do not.
  if (wide(FL) * wide(FH) > 0.0) pause(kNotBracketed);

  // 3. Orient the interval so that XL is the end with the negative residual. A not-a-number FL
  //    fails the test and takes the swap, like a non-negative one.
  float XL;
  float XH;
  if (FL < 0) {
    XL = x1;
    XH = x2;
  } else {
    XL = x2;
    XH = x1;
    std::swap(FL, FH);
  }

  // 4. The signed width, from XL towards XH.
  float DX = narrow(wide(XH) - wide(XL));

  float estimate = 0;
  for (int j = 1; j <= kMaxEstimates; ++j) {
    // 5.1 Where the chord through (XL, FL) and (XH, FH) crosses zero.
    estimate = narrow(wide(XL) + (wide(DX) * wide(FL)) / (wide(FL) - wide(FH)));
    // 5.2
    trial = estimate;
    const float f = func(xv);
    // 5.3 The estimate replaces the end whose residual has its sign; a not-a-number residual
    //     replaces XH.
    float DEL;
    if (f < 0) {
      DEL = narrow(wide(XL) - wide(estimate));
      XL = estimate;
      FL = f;
    } else {
      DEL = narrow(wide(XH) - wide(estimate));
      XH = estimate;
      FH = f;
    }
    // 5.4
    DX = narrow(wide(XH) - wide(XL));
    // 5.5 Done on an exact root, or when the end just replaced barely moved. In false position one
    //     end often stays put, so the width DX need not shrink; the step of the moving end does.
    if (f == 0) return estimate;
    if (std::fabs(wide(DEL)) < wide(xacc)) return estimate;
  }

  // 6. Out of estimates: say so and hand back the last one, which xv already holds.
  pause(kTooManyIterations);
  return estimate;
}

void quadr(const std::array<float, 3>& coef, std::array<Complex32, 2>& roots, int& iflag) {
  // 1. The discriminant, stored.
  const float DISC = narrow(wide(coef[1]) * wide(coef[1]) - (wide(coef[0]) * 4.0) * wide(coef[2]));

  // 2.
  iflag = DISC < 0 ? 1 : 0;

  // 3. The sign of the linear coefficient, +1 for zero.
  const Wide SGN = coef[1] < 0 ? -1.0 : 1.0;

  // 4. Principal square root of DISC + 0i, in Wide. A not-a-number DISC takes the second branch
  //    and gives a not-a-number imaginary part.
  Wide R_re = 0.0;
  Wide R_im = 0.0;
  if (DISC >= 0) {
    R_re = std::sqrt(wide(DISC));
  } else {
    R_im = std::sqrt(-wide(DISC));
  }

  // 5. Q = −(SGN·R + b)/2. With SGN the sign of b the two terms have like signs: no cancellation,
  //    so Q carries the root of larger magnitude and the smaller one follows from c/Q.
  const Complex32 Q{narrow(-(SGN * R_re + wide(coef[1])) / 2.0), narrow(-(SGN * R_im + 0.0) / 2.0)};

  // 6. ROOTS(1) = Q / a, part by part.
  roots[0] = Complex32{narrow(wide(Q.re) / wide(coef[2])), narrow(wide(Q.im) / wide(coef[2]))};

  // 7. ROOTS(2) = (c + 0i) / Q by Smith's division: dividing through by the larger component of Q
  //    keeps the ratio r at most 1 in magnitude, so neither |Q|² nor a product overflows.
  const Wide c = wide(coef[0]);
  if (std::fabs(wide(Q.re)) > std::fabs(wide(Q.im))) {
    const Wide r = wide(Q.im) / wide(Q.re);
    const Wide k = 1.0 / (wide(Q.re) + wide(Q.im) * r);
    roots[1] = Complex32{narrow((c + 0.0 * r) * k), narrow((0.0 - c * r) * k)};
  } else {
    const Wide r = wide(Q.re) / wide(Q.im);
    const Wide k = 1.0 / (wide(Q.im) + wide(Q.re) * r);
    roots[1] = Complex32{narrow((0.0 + c * r) * k), narrow((0.0 * r - c) * k)};
  }
}

}  // namespace ombrelta

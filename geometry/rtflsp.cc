// False position. Every working value is a float, stored as soon as it is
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

  // 2. Same sign at both ends: say so, then search all the same. A zero end (the root itself)
  //    and a not-a-number end do not pause. In double the product of two floats is exact, so
  //    only a true sign agreement pauses; in float it is rounded like every other product, and
  //    two tiny residuals of one sign can make a zero product and no pause.
  if (wide(FL) * wide(FH) > Wide{0}) pause(kNotBracketed);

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

}  // namespace ombrelta

// Option 2: the diameter DM, the focal length F, the subreflector diameter DS and the feed angle
// THE are prescribed; the offset angle is not. Each trial half angle t gives an offset angle from
// G1, and G2 is then tested with it. G1 has a real offset angle only up to the half angle THS0 at
// which that angle reaches zero (an aperture centred on the axis); beyond it the arc cosine has no
// real value. So THS0 is found first and the second search stays below it.
#include <cmath>

#include "geometry/arith.h"
#include "geometry/fixed_angles.h"
#include "geometry/relations.h"
#include "geometry/rtflsp.h"
#include "geometry/solvers.h"

namespace ombrelta {

// XV = (t, F, DM, DS): cos THO − 1 for the offset angle G1 gives at THS = t; zero where THO = 0.
float thmrm(const XV& xv) { return narrow(g1_cos_tho(sin_cos(xv[0]), xv[1], xv[2]) - Wide{1}); }

// XV = (t, F, DM, DS): the prescribed DS minus the diameter G2 gives at THS = t with the offset
// angle T that G1 gives there. Above THS0 the arc cosine's argument exceeds 1 and T, and with it
// the residual, is not a number; the root finder treats such a residual as non-negative.
float thmrrp(const XV& xv) {
  const SinCos t = sin_cos(xv[0]);
  const float T = narrow(std::acos(g1_cos_tho(t, xv[1], xv[2])));
  return narrow(wide(xv[3]) - g2_ds(xv[1], T, xv[0], t.sin));
}

void ocageo2(DesignGeometry& g, const Pause& pause) {
  // 1.
  XV xv{0.0f, g.F, g.DM, g.DS};

  // 2. THS0 on 10° to 50°. For positive DM and F, THMRM increases with t, so a THS0 outside that
  //    range brings the not-bracketed pause and the estimates then leave the interval to find it.
  const float THS0 = rtflsp(thmrm, xv, 1, kTenDegrees, kFiftyDegrees, XACC, pause);

  // 3. Half a degree below THS0, and the fixed values again.
  const float upper = narrow(wide(THS0) - wide(kHalfDegree));
  xv = XV{xv[0], g.F, g.DM, g.DS};

  // 4. The ends in this order even when upper lies below 10°.
  g.THS = rtflsp(thmrrp, xv, 1, kTenDegrees, upper, XACC, pause);

  // 5. to 10. A THS above THS0 leaves G1 no real offset angle: the arc cosine of an argument
  //    beyond 1 is not a number, and so is every field computed from it.
  const SinCos ths = sin_cos(g.THS);
  g.THO = narrow(std::acos(g1_cos_tho(ths, g.F, g.DM)));
  close_subreflector(g, ths, std::cos(wide(g.THO)));
}

}  // namespace ombrelta

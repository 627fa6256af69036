// Option 4: the diameter DM, the offset angle THO, the subreflector diameter DS and the feed
// distance DISTM are prescribed; neither the focal length nor the feed angle is. For a trial half
// angle t, G1 gives the focal length and G2 then the subreflector diameter; the THS that meets the
// prescribed DS fixes F, and the feed distance fixes C. The subreflector's eccentricity then comes
// from its chord (a quadratic in EINV) and the feed angle from the eccentricity.
#include <array>
#include <cmath>

#include "geometry/arith.h"
#include "geometry/fixed_angles.h"
#include "geometry/quadr.h"
#include "geometry/relations.h"
#include "geometry/rtflsp.h"
#include "geometry/solvers.h"

namespace ombrelta {

// XV = (t, DS, THO, DM): the prescribed DS minus the diameter G2 gives at THS = t with the focal
// length Ft that G1 gives there.
float thmrf(const XV& xv) {
  const SinCos t = sin_cos(xv[0]);
  const float Ft = narrow(g1_f(t, std::cos(wide(xv[2])), xv[3]));
  return narrow(wide(xv[1]) - g2_ds(Ft, xv[2], xv[0], t.sin));
}

void ocageo4(DesignGeometry& g, const Pause& pause) {
  // 1.
  XV xv{0.0f, g.DS, g.THO, g.DM};

  // 2. No scan: the fixed range 10° to 80°.
  g.THS = rtflsp(thmrf, xv, 1, kTenDegrees, kEightyDegrees, XACC, pause);

  // 3. and 4.
  const SinCos ths = sin_cos(g.THS);
  const Wide cos_tho = std::cos(wide(g.THO));
  g.F = narrow(g1_f(ths, cos_tho, g.DM));
  g.C = narrow(g5_c(g.F, cos_tho, g.DISTM));

  // 5. The SR edges lie r = C·(1 − EINV²) / (EINV + cos THS) from F1 and the chord is
  //    DS = 2·r·sin THS, so (2·C·sin THS)·EINV² + DS·EINV + (DS·cos THS − 2·C·sin THS) = 0.
  const std::array<float, 3> COEF{
      narrow(ths.cos * wide(g.DS) - (wide(g.C) * Wide{2}) * ths.sin),
      g.DS,
      narrow((wide(g.C) * Wide{2}) * ths.sin),
  };
  std::array<Complex32, 2> ROOTS;
  int IFLAG = 0;
  quadr(COEF, ROOTS, IFLAG);

  // 6. A hyperbola has 0 < EINV < 1. The root of larger magnitude is taken when it lies there,
  //    otherwise the other one without a test. Imaginary parts and IFLAG play no part: complex
  //    roots go through as their real parts.
  float EINV = ROOTS[0].re;
  if (EINV >= 1 || EINV <= 0) EINV = ROOTS[1].re;

  // 7.
  g.ECC = narrow(Wide{1} / wide(EINV));

  // 8. The feed angle at which F2 sees the edge that F1 sees at THS. From
  //    tan(THE/2) = tan(THS/2)·(1 − EINV)/(1 + EINV):
  //    cos THE = (cos THS·(EINV² + 1) + 2·EINV) / (EINV² + 1 + 2·EINV·cos THS), which lies in
  //    −1 to 1 for every real EINV.
  const Wide ee = wide(EINV) * wide(EINV);
  g.THE = narrow(std::acos((ths.cos * (ee + Wide{1}) + wide(EINV) * Wide{2}) /
                           (ee + Wide{1} + ths.cos * (wide(EINV) * Wide{2}))));

  // 9. and 10.
  g.THV = narrow(g6_thv(std::tan(wide(g.THS)), cos_tho, g.DS, g.F));
  g.A = narrow(g7_a(sin_cos(g.THE), g.ECC, g.DS));
}

}  // namespace ombrelta

// Option 1: the focal length F, the offset angle THO, the subreflector diameter DS and the feed
// angle THE are prescribed. The half angle THS is the one at which a subreflector that just clears
// the beam (G2) has the prescribed diameter; the rest follows in closed form.
#include <cmath>

#include "geometry/arith.h"
#include "geometry/fixed_angles.h"
#include "geometry/relations.h"
#include "geometry/rtflsp.h"
#include "geometry/solvers.h"

namespace ombrelta {

// XV = (t, F, THO, DS): the prescribed DS minus the diameter G2 gives at THS = t. The quotient is
// formed first and then subtracted from DS.
float thmrr(const XV& xv) {
  return narrow(wide(xv[3]) - g2_ds(xv[1], xv[2], xv[0], std::sin(wide(xv[0]))));
}

void ocageo1(DesignGeometry& g, const Pause& pause) {
  // 1. The fixed values of the residual.
  XV xv{0.0f, g.F, g.THO, g.DS};

  // 2. The preset interval, 10° to 80°.
  float lower = kTenDegrees;
  float upper = kEightyDegrees;
  float FPREV = 0;

  // 3. Bracket scan from 80° down in steps of 0.5°. G2 is not monotonic in THS: it rises from zero
  //    at THS = 0 and falls back to zero at THS = THO, where the lower MR edge reaches the axis,
  //    so a diameter below its peak is met at two half angles. Walking down from 80° finds the
  //    larger one first, and the root finder gets a 2° interval around it instead of a range
  //    holding both. A zero or not-a-number residual makes no strictly negative product with
  //    either neighbour.
  for (int I = 1; I <= 141; ++I) {
    xv[0] = narrow((Wide{80} - static_cast<Wide>(I - 1) * Wide{0.5}) * wide(DTR));
    const float r = thmrr(xv);
    if (wide(r) * wide(FPREV) < Wide{0}) {
      lower = narrow(wide(xv[0]) - wide(kOneDegree));
      upper = narrow(wide(xv[0]) + wide(kOneDegree));
      break;
    }
    FPREV = r;
  }

  // 4.
  g.THS = rtflsp(thmrr, xv, 1, lower, upper, XACC, pause);

  // 5. to 10. The closed forms, each reading the values stored before it.
  const SinCos ths = sin_cos(g.THS);
  const Wide cos_tho = std::cos(wide(g.THO));
  g.DM = narrow(g1_dm(ths, g.F, cos_tho));
  close_subreflector(g, ths, cos_tho);
}

}  // namespace ombrelta

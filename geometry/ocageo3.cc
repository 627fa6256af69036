// Option 3: the diameter DM, the focal length F, the offset angle THO and the feed angle THE are
// prescribed. G1 fixes the half angle THS but cannot be solved for it in closed form, so it is
// searched for; the subreflector diameter then follows from G2 and the rest from G3 to G7.
#include <cmath>

#include "geometry/arith.h"
#include "geometry/fixed_angles.h"
#include "geometry/relations.h"
#include "geometry/rtflsp.h"
#include "geometry/solvers.h"

namespace ombrelta {

// XV = (t, F, THO, DM): the prescribed DM minus the aperture G1 gives at THS = t.
float thmrd(const XV& xv) {
  return narrow(wide(xv[3]) - g1_dm(sin_cos(xv[0]), xv[1], std::cos(wide(xv[2]))));
}

void ocageo3(DesignGeometry& g, const Pause& pause) {
  // 1.
  XV xv{0.0f, g.F, g.THO, g.DM};

  // 2. The aperture grows steadily with THS, so the fixed range 10° to 80° needs no scan.
  g.THS = rtflsp(thmrd, xv, 1, kTenDegrees, kEightyDegrees, XACC, pause);

  // 3. to 8.
  const SinCos ths = sin_cos(g.THS);
  g.DS = narrow(g2_ds(g.F, g.THO, g.THS, ths.sin));
  close_subreflector(g, ths, std::cos(wide(g.THO)));
}

}  // namespace ombrelta

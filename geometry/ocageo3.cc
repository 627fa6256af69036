// Option 3: the diameter DM, the focal length F, the offset angle THO and the feed angle THE are
// prescribed. G1 fixes the half angle THS but cannot be solved for it in closed form, so it is
// searched for; the subreflector diameter then follows from G2 and the rest from G3 to G7.
#include "geometry/arith.h"
#include "geometry/relations.h"
#include "geometry/rtflsp.h"
#include "geometry/solvers.h"

namespace ombrelta {

// XV = (t, F, THO, DM): the prescribed DM minus the aperture G1 gives at THS = t.
float thmrd(const XV& xv) { return narrow(wide(xv[3]) - g1_dm(xv[0], xv[1], xv[2])); }

void ocageo3(DesignGeometry& g, const Pause& pause) {
  // 1.
  XV xv{0.0f, g.F, g.THO, g.DM};

  // 2. The aperture grows steadily with THS, so the fixed range 10° to 80° needs no scan.
  g.THS = rtflsp(thmrd, xv, 1, narrow(10.0 * wide(DTR)), narrow(80.0 * wide(DTR)), XACC, pause);

  // 3. to 8.
  g.DS = narrow(g2_ds(g.F, g.THO, g.THS));
  close_subreflector(g);
}

}  // namespace ombrelta

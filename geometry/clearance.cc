// Beam clearance and the centre of the main-reflector offset, the two quantities every design
// report ends with, whatever the option.
//
// A ray leaving the paraboloid's focus at angle x from its axis meets the surface at
// 2·F·tan(x/2) = sin x·2·F / (cos x + 1) from the axis, and leaves it parallel to the axis. Both
// functions use the half-angle form as written rather than the tangent.
#include "geometry/clearance.h"

#include <cmath>

#include "geometry/arith.h"

namespace ombrelta {

// The beam reflected by the lower MR edge (seen from F1 at THO − THS) runs parallel to the axis at
// its distance from the axis; the upper SR edge, at r = C·(1 − EINV²) / (cos THS + EINV) from F1
// and seen at THO + THS, stands T = r·sin(THO + THS) from the axis. The clearance is the gap
// between them: positive when the subreflector stays out of the beam.
float cleara(float F, float C, float THO, float THS, float ECC) {
  // 1.
  const float EINV = narrow(Wide{1} / wide(ECC));
  // 2. The upper SR edge's distance from the axis, stored.
  const float T =
      narrow((std::sin(wide(THO) + wide(THS)) * ((Wide{1} - wide(EINV) * wide(EINV)) * wide(C))) /
             (std::cos(wide(THS)) + wide(EINV)));
  // 3. The lower MR edge's distance from the axis, less T.
  const Wide lower = wide(THO) - wide(THS);
  return narrow((std::sin(lower) * (Wide{2} * wide(F))) / (std::cos(lower) + Wide{1}) - wide(T));
}

// The mid-point between the MR edges seen from the focus at THO − THS and THO + THS: the two
// distances from the axis, added and halved (F·(tan + tan) is 2·F·tan added and halved).
float centero(float F, float THO, float THS) {
  const Wide upper = wide(THO) + wide(THS);
  const Wide lower = wide(THO) - wide(THS);
  const Wide upper_edge = std::sin(upper) / (std::cos(upper) + Wide{1});
  const Wide lower_edge = std::sin(lower) / (std::cos(lower) + Wide{1});
  return narrow((lower_edge + upper_edge) * wide(F));
}

}  // namespace ombrelta

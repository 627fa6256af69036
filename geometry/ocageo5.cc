// Option 5: the diameter DM, the subreflector diameter DS, the feed angle THE and the feed distance
// DISTM are prescribed; neither the focal length nor the offset angle is. Three searches in a row:
//   1. the SR edge angle THV seen from the MR point on the SR axis, from the triangle that edge
//      forms with the feed point and that MR point (THEMR);
//   2. the limit half angle at which the offset angle implied by G1 and G6 reaches zero (THMRX);
//   3. the half angle THS, in the two degrees below the limit, at which G2 meets DS (THMRE).
// The offset angle, the focal length and the subreflector quantities then follow in closed form.
#include <cmath>

#include "geometry/arith.h"
#include "geometry/fixed_angles.h"
#include "geometry/relations.h"
#include "geometry/rtflsp.h"
#include "geometry/solvers.h"

namespace ombrelta {

// XV = (t, DS, THE, DISTM). The SR edge, DS/2 off the axis, is DS/(2·sin THE) from the feed; in
// the triangle edge, feed, MR point the angle at the MR point is t and the one at the edge
// THE − t, so by the law of sines sin(THE − t)/DISTM = 2·sin THE·sin t/DS at the design's THV.
float themr(const XV& xv) {
  const Wide t = wide(xv[0]);
  return narrow(std::sin(wide(xv[2]) - t) / wide(xv[3]) -
                (std::sin(wide(xv[2])) * (std::sin(t) * Wide{2})) / wide(xv[1]));
}

namespace {

// The products U = tan THV·(tan t·DM), L = cos t·U and M = (tan t + tan THV)·(sin t·DS), each
// stored. Eliminating F between G1 and G6 leaves cos THO = (M − L) / (U − M). The tangents and the
// sine, evaluated once here, serve the rest of a residual too.
struct ULM {
  Wide tan_t;
  Wide tan_thv;
  Wide sin_t;
  float U;
  float L;
  float M;
};

ULM ulm(const XV& xv) {
  const Wide t = wide(xv[0]);
  const Wide tan_t = std::tan(t);
  const Wide tan_thv = std::tan(wide(xv[2]));
  const Wide sin_t = std::sin(t);
  const float U = narrow(tan_thv * (tan_t * wide(xv[1])));
  const float L = narrow(std::cos(t) * wide(U));
  const float M = narrow((tan_t + tan_thv) * (sin_t * wide(xv[3])));
  return ULM{tan_t, tan_thv, sin_t, U, L, M};
}

}  // namespace

// XV = (t, DM, THV, DS): cos THO − 1 for the offset angle that G1 and G6 give at THS = t; zero
// where that angle reaches zero.
float thmrx(const XV& xv) {
  const ULM p = ulm(xv);
  return narrow((wide(p.M) - wide(p.L)) / (wide(p.U) - wide(p.M)) - Wide{1});
}

// XV = (t, DM, THV, DS): the prescribed DS minus the diameter G2 gives at THS = t, with the offset
// angle T from G1 and G6 and the focal length Ft from G6. Where THMRX is positive the arc cosine's
// argument exceeds 1 and the residual is not a number.
float thmre(const XV& xv) {
  const ULM p = ulm(xv);
  const float T = narrow(std::acos((wide(p.M) - wide(p.L)) / (wide(p.U) - wide(p.M))));
  const float Ft = narrow(g6_f(p.tan_t, std::cos(wide(T)), xv[3], p.tan_thv));
  return narrow(wide(xv[3]) - g2_ds(Ft, T, xv[0], p.sin_t));
}

void ocageo5(DesignGeometry& g, const Pause& pause) {
  // 1. First search: THV on 5° to 45°.
  XV xv{0.0f, g.DS, g.THE, g.DISTM};
  float lower = kFiveDegrees;
  float upper = kFortyFiveDegrees;
  g.THV = rtflsp(themr, xv, 1, lower, upper, XACC, pause);

  // 2. The fixed values of the second and third searches.
  xv = XV{xv[0], g.DM, g.THV, g.DS};

  // 3. Bracket scan upward over the same ends, 81 points 0.5° apart. THMRX has a pole where U − M
  //    changes sign, and beyond the limit angle the offset angle is not real, so the second search
  //    gets a 2° interval around the first sign change from below rather than the whole range.
  //    A sign change across the pole ends the scan like any other; a zero or not-a-number residual
  //    makes none.
  float FPREV = 0;
  for (int I = 1; I <= 81; ++I) {
    const Wide k = static_cast<Wide>(I - 1);  // points below this one
    xv[0] = narrow(((wide(upper) - wide(lower)) * k) / Wide{80} + wide(lower));
    const float r = thmrx(xv);
    if (wide(r) * wide(FPREV) < Wide{0}) {
      lower = narrow(wide(xv[0]) - wide(kOneDegree));
      upper = narrow(wide(xv[0]) + wide(kOneDegree));
      break;
    }
    FPREV = r;
  }

  // 4. Second search: the limit angle.
  const float limit = rtflsp(thmrx, xv, 1, lower, upper, XACC, pause);

  // 5. and 6. Third search: THS in the two degrees below the limit, where the offset angle is real.
  upper = limit;
  lower = narrow(wide(limit) - wide(kTwoDegrees));
  g.THS = rtflsp(thmre, xv, 1, lower, upper, XACC, pause);

  // 7. The offset angle from G1 and G6 with F eliminated. L is formed here from DM directly, not
  //    from the stored U as in the residuals. Should THS lie where THMRX is positive, the arc
  //    cosine's argument exceeds 1 and THO, with everything after it, is not a number.
  const SinCos ths = sin_cos(g.THS);
  const Wide tan_ths = std::tan(wide(g.THS));
  const Wide tan_thv = std::tan(wide(g.THV));
  const float U = narrow(tan_thv * (tan_ths * wide(g.DM)));
  const float L = narrow(tan_thv * (tan_ths * (ths.cos * wide(g.DM))));
  const float M = narrow((tan_ths + tan_thv) * (ths.sin * wide(g.DS)));
  g.THO = narrow(std::acos((wide(M) - wide(L)) / (wide(U) - wide(M))));

  // 8. The focal length from G6, with the stored THO.
  g.F = narrow(g6_f(tan_ths, std::cos(wide(g.THO)), g.DS, tan_thv));

  // 9. to 11.
  const SinCos the = sin_cos(g.THE);
  const float EINV = narrow(g3_einv(ths, the));
  g.ECC = narrow(Wide{1} / wide(EINV));
  g.C = narrow(g4_c(the, EINV, g.DS));
  g.A = narrow(g7_a(the, g.ECC, g.DS));
}

}  // namespace ombrelta

// The relations G1 to G7. Every operand is widened from its stored float or is an elementary
// value of a stored float, and the operand order is the one of the formula, so that a solver's
// result is reproducible to the last bit.
#include "geometry/relations.h"

#include <cmath>

namespace ombrelta {

// A ray leaving the focus F1 at angle x from the paraboloid axis meets the paraboloid at
// 2·F·tan(x/2) from the axis. The MR edges at THO ± THS therefore bound an aperture of
// 2·F·(tan((THO + THS)/2) − tan((THO − THS)/2)) = 4·F·sin THS / (cos THS + cos THO).
Wide g1_dm(SinCos ths, float F, Wide cos_tho) {
  return (ths.sin * (Wide{4} * wide(F))) / (ths.cos + cos_tho);
}

Wide g1_cos_tho(SinCos ths, float F, float DM) {
  return (ths.sin * (Wide{4} * wide(F)) - ths.cos * wide(DM)) / wide(DM);
}

Wide g1_f(SinCos ths, Wide cos_tho, float DM) {
  return ((ths.cos + cos_tho) * wide(DM)) / (ths.sin * Wide{4});
}

// The SR edges sit at one distance r from F1 (the hyperbola is symmetric about its axis), so the
// chord is DS = 2·r·sin THS and the upper edge, seen from F1 at THO + THS, stands r·sin(THO + THS)
// from the paraboloid axis. The beam reflected by the lower MR edge runs parallel to the axis at
// 2·F·tan((THO − THS)/2) = sin(THO − THS)·2·F / (cos(THO − THS) + 1). Setting the two equal, so
// that the subreflector just clears the beam, gives this DS.
Wide g2_ds(float F, float THO, float THS, Wide sin_ths) {
  const Wide lower = wide(THO) - wide(THS);
  return sin_ths * (std::sin(lower) * (Wide{4} * wide(F))) /
         ((std::cos(lower) + Wide{1}) * std::sin(wide(THO) + wide(THS)));
}

// A point of the hyperbola branch around F1 seen at φ from the axis at F1 and at β from the axis
// at F2 satisfies tan(β/2) = tan(φ/2)·(e − 1)/(e + 1); with φ = THS and β = THE this is
// 1/e = sin((THS − THE)/2) / sin((THS + THE)/2) = sin(THS − THE) / (sin THE + sin THS).
// The numerator is written as the expanded difference, which is what is evaluated.
Wide g3_einv(SinCos ths, SinCos the) {
  return (ths.sin * the.cos - the.sin * ths.cos) / (the.sin + ths.sin);
}

// The feed at F2, 2·C from F1, sees the SR edge at THE; the edge lies DS/2 off the axis, so it is
// DS / (2·sin THE) from F2, and 2a = 2·C·EINV nearer to F1 than to F2. The law of cosines in the
// triangle F1, F2, edge then leaves C alone unknown.
Wide g4_c(SinCos the, float EINV, float DS) {
  return ((the.cos - wide(EINV)) * wide(DS)) /
         (the.sin * ((Wide{1} - wide(EINV) * wide(EINV)) * Wide{2}));
}

// Along the SR axis (angle THO from F1) the paraboloid lies 2·F / (1 + cos THO) from F1 and the
// feed 2·C from F1; the difference is the feed's distance from the MR surface.
Wide g5_distm(float F, Wide cos_tho, float C) {
  return (Wide{2} * wide(F)) / (cos_tho + Wide{1}) - Wide{2} * wide(C);
}

Wide g5_c(float F, Wide cos_tho, float DISTM) {
  return wide(F) / (cos_tho + Wide{1}) - wide(DISTM) / Wide{2};
}

// Seen from the MR point on the SR axis, 2·F / (1 + cos THO) from F1, the SR edge is DS/2 off the
// axis and 2·F / (1 + cos THO) − DS / (2·tan THS) back along it (the chord's midpoint lies
// r·cos THS = DS / (2·tan THS) from F1). The one-argument arc tangent keeps the sign of that
// quotient: a negative THV means the chord lies beyond the MR point, which is no real design.
Wide g6_thv(Wide tan_ths, Wide cos_tho, float DS, float F) {
  const Wide k = (cos_tho + Wide{1}) * wide(DS);
  return std::atan((tan_ths * k) / (tan_ths * (Wide{4} * wide(F)) - k));
}

Wide g6_f(Wide tan_ths, Wide cos_tho, float DS, Wide tan_thv) {
  return ((tan_ths + tan_thv) * ((cos_tho + Wide{1}) * wide(DS))) / (tan_thv * (tan_ths * Wide{4}));
}

// A hyperbola's semi-transverse axis is a = C/ECC. Written with G4 and ECC = 1/EINV, that is
// (ECC·cos THE − 1)·DS / (2·sin THE·(ECC² − 1)). The sine belongs in the denominator: with the
// cosine there the quotient would be (C/ECC)·tan THE, which is no length of the subreflector.
Wide g7_a(SinCos the, float ECC, float DS) {
  return ((the.cos * wide(ECC) - Wide{1}) * wide(DS)) /
         (the.sin * ((wide(ECC) * wide(ECC) - Wide{1}) * Wide{2}));
}

void close_subreflector(DesignGeometry& g, SinCos ths, Wide cos_tho) {
  const SinCos the = sin_cos(g.THE);
  const float EINV = narrow(g3_einv(ths, the));
  g.ECC = narrow(Wide{1} / wide(EINV));
  g.C = narrow(g4_c(the, EINV, g.DS));
  g.DISTM = narrow(g5_distm(g.F, cos_tho, g.C));
  g.THV = narrow(g6_thv(std::tan(wide(g.THS)), cos_tho, g.DS, g.F));
  g.A = narrow(g7_a(the, g.ECC, g.DS));
}

}  // namespace ombrelta

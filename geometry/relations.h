// The closed-form relations G1 to G7 of the open Cassegrain geometry, shared by the five solvers
// and their residual functions.
//
// The picture in the plane of symmetry: the main reflector (MR) is a paraboloid of focal length F
// with its focus F1; seen from F1, the MR edges lie at THO − THS and THO + THS from the paraboloid
// axis. The subreflector (SR) is the branch of a hyperboloid, with foci F1 and the feed point F2,
// that lies between F1 and the MR; its axis F1→F2 points along THO, so the SR edges lie at ±THS
// about that axis seen from F1 and at ±THE seen from F2.
//
// Each function evaluates its formula in `Wide` from float operands, in the operand order given in
// its comment, and returns the unrounded result: a solver stores it with `narrow` at once, and a
// residual function may first subtract it from a prescribed value in `Wide`. Angles are radians.
//
// A residual function or a solver's closing steps use the sine, cosine or tangent of one angle in
// several relations. They evaluate each such value once and pass it in: a relation takes the
// elementary values of the angles it shares with others (`sin_ths`, `cos_tho`, `tan_ths`…), and
// evaluates only those of its own angles (THO − THS, THO + THS) itself. A value evaluated once is
// the very value every call would give, so the results are the same to the last bit.
#pragma once

#include <cmath>

#include "geometry/arith.h"
#include "geometry/design.h"

namespace ombrelta {

/// The sine and cosine of one angle, each evaluated once in `Wide`.
struct SinCos {
  Wide sin;
  Wide cos;
};

/// sin and cos of a stored angle.
inline SinCos sin_cos(float angle) {
  const Wide x = wide(angle);
  return SinCos{std::sin(x), std::cos(x)};
}

// G1, the main-reflector relation DM·(cos THS + cos THO) = 4·F·sin THS: the projected aperture
// between the paraboloid points 2·F·tan((THO ∓ THS)/2) from the axis.

/// G1 solved for DM: (sin THS·(4·F)) / (cos THS + cos THO).
Wide g1_dm(SinCos ths, float F, Wide cos_tho);
/// G1 solved for cos THO: (sin THS·(4·F) − cos THS·DM) / DM; THO is its arc cosine.
Wide g1_cos_tho(SinCos ths, float F, float DM);
/// G1 solved for F: ((cos THS + cos THO)·DM) / (sin THS·4).
Wide g1_f(SinCos ths, Wide cos_tho, float DM);

/// G2, the subreflector diameter whose upper edge just touches the beam leaving the lower MR edge:
/// sin THS·(sin(THO − THS)·(4·F)) / ((cos(THO − THS) + 1)·sin(THO + THS)).
Wide g2_ds(float F, float THO, float THS, Wide sin_ths);

/// G3, the inverse eccentricity of a hyperbola whose chord subtends ±THS at F1 and ±THE at F2:
/// (sin THS·cos THE − sin THE·cos THS) / (sin THE + sin THS), that is
/// sin(THS − THE) / (sin THE + sin THS).
Wide g3_einv(SinCos ths, SinCos the);

/// G4, the half interfocal distance that makes the SR chord DS:
/// ((cos THE − EINV)·DS) / (sin THE·((1 − EINV·EINV)·2)).
Wide g4_c(SinCos the, float EINV, float DS);

/// G5, the distance from F2 to the MR along the SR axis: (2·F) / (cos THO + 1) − 2·C.
Wide g5_distm(float F, Wide cos_tho, float C);
/// G5 solved for C: F / (cos THO + 1) − DISTM/2.
Wide g5_c(float F, Wide cos_tho, float DISTM);

/// G6, the angle at which the MR point on the SR axis sees the SR edge:
/// atan((tan THS·((cos THO + 1)·DS)) / (tan THS·(4·F) − (cos THO + 1)·DS)), no quadrant correction.
Wide g6_thv(Wide tan_ths, Wide cos_tho, float DS, float F);
/// G6 solved for F: ((tan THS + tan THV)·((cos THO + 1)·DS)) / (tan THV·(tan THS·4)).
Wide g6_f(Wide tan_ths, Wide cos_tho, float DS, Wide tan_thv);

/// G7, the semi-transverse axis a = C/ECC of the SR hyperbola, from the feed side:
/// ((cos THE·ECC − 1)·DS) / (sin THE·((ECC·ECC − 1)·2)).
Wide g7_a(SinCos the, float ECC, float DS);

// Options 1 to 3, once THS, F, THO, DS and THE are fixed: EINV and ECC by G3, C by G4, DISTM by
// G5, THV by G6 and A by G7, in that order, each stored before a later relation reads it. `ths`
// and `cos_tho` are the elementary values of the stored THS and THO.
void close_subreflector(DesignGeometry& g, SinCos ths, Wide cos_tho);

}  // namespace ombrelta

// The complete solver: every physical open Cassegrain design with any four of the six primary
// parameters Dm F To Ds Te Lm prescribed, in double precision, and, when there is none, why not
// and where one would be.
//
// A design is physical when Dm, F, Ds, A, C and Lm are positive, ECC > 1, 0 < Te < THS < To,
// To + THS < 180° and the subreflector stands in front of the main reflector (geometry/forward.h,
// Physical). The clearance margin h is taken at the subreflector edge nearest the beam: the upper
// one for To ≤ 90°, the lower one above. Of the fifteen sets of four parameters fourteen fix a
// design; Dm, F and To fix THS by G1 and then Ds by G2, so Dm F To Ds is over-determined.
//
// Method (eliminate.cc derives every step). With x = tan(THS/2) and T = tan(THO/2) the relations
// become polynomial (half-angle substitution; E = cot THE; σ = +1 for To ≤ 90°, −1 above):
//   R1 (G1)            Dm·(1 − T²x²) = 4·F·x·(1 + T²)
//   R2 (G2, margin h)  Ds·S = Dm·(T − x)·(1 − T·x) − 2·h·x·(1 + T²),  S = T·(1 − x²) + σ·x·(1 − T²)
//   R3 (G4, G5)        4·x·Lm = 4·x·F·(1 + T²) − Ds·(1 − x² + 2·x·E)
// For each of the fourteen sets, and each σ where To is not prescribed, the unknowns other than x
// are eliminated in closed form (each appears linearly, or squared where To is unknown), which
// leaves one polynomial P(x) of degree 2 to 14 whose roots include every solution's x in (0, 1),
// that is THS in (0°, 90°).
//
/// Coverage: every root of P in [0, 1] is found (complete/polynomial.h: Rolle's theorem, no scan).
/// Each root then closes the rest of the design in closed form; where the value the closing does
/// not impose (Ds, else Lm, else Dm) is off by more than 64 ulp, secant steps on that relative
/// mismatch polish x. A root that squaring brought in (the other sign of T), one whose To lies on
/// the other side of 90° than its polynomial's, or one outside the physical domain is dropped,
/// because its design does not give back the four prescribed values (within 1e-7) or is not
/// physical. The lengths are divided by the largest prescribed one before P is built and the
/// residuals are relative, so the scale of the design does not matter (1e-300 to 1e300).
///
/// Limits: where To is prescribed and Ds/Dm is small, x follows from T − x, about Ds/Dm·(T + x):
/// values typed to 15 digits fix Ds only to about 1e-15·Dm/Ds (1e-5 at Dm/Ds = 1e10), and the
/// design comes back that well (complete/eliminate.h).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/forward.h"
#include "geometry/options.h"

namespace ombrelta {

/// One prescribed value: a length in the design unit or an angle (To, Te) in radians.
struct Prescribed {
  Param param;
  double value;
};

/// Four prescribed values and the clearance margin h (length, default 0: the upper subreflector
/// edge on the beam from the lower main reflector edge).
struct Prescription {
  std::array<Prescribed, 4> given;
  double h = 0;
};

/// Whether these parameters fix a design: four distinct ones, not Dm F To Ds.
bool fixes_design(std::span<const Param> params);

/// Why the parameters fix no design, in words ("Dm, F and To fix Ds (G1, G2): prescribe Te or Lm
/// instead of one of them", "Dm is given twice", "four parameters are needed, 3 given"); empty
/// when they do.
std::string why_not_fixed(std::span<const Param> params);

/// Every physical design with the four prescribed values and the margin h, ascending in THS
/// (then THO), each a forward_design of its F, THO, THS, THE and h, so that all of its
/// quantities belong together. Empty when there is none, or when the parameters fix no design.
/// Accuracy: x is refined to its last bit; a design made by the forward model comes back with its
/// six parameters within 1e-11 relative (at most 2e-12 seen for F 0.5 to 100, THO 20° to 70°,
/// THS 10° to 50°, THE 5° to THS − 3°; 3e-11 for THO 1° to 161°, THS 0.5° to 88.5°), except
/// where two roots nearly merge: a double root is fixed only to about the square root of rounding.
std::vector<DoubleDesign> solve_any(const Prescription& p);

/// A range of one prescribed value. An end that is a domain bound (0 or infinity for a length, 0
/// or 180° for To, 0 or 90° for Te) is open and not a design's edge; any other end is refined to
/// about 1e-12 relative, with designs just inside and none just outside, except at the corner
/// THS → 90°, To → 90° (see explain) and at a fold, where two designs merge: there solve_any
/// still finds the merged design up to about the square root of rounding beyond the end (1e-8 to
/// 1e-6 relative), as it fixes a double root only that well.
struct Interval {
  double lo;
  double hi;
  bool lo_bound;  // lo is the domain's bound
  bool hi_bound;  // hi is the domain's bound
};

/// Where one prescribed value gives a design with the other three (and h) held.
struct FeasibleRange {
  Param param;
  std::vector<Interval> intervals;  // ascending; empty when no value does
};

/// Why a prescription gives no design, and where one exists.
struct NoDesign {
  std::optional<Physical> first_failure;  // the first condition the nearest candidate fails; none
                                          // when no THS in (0°, 90°) closes the relations at all
  std::string why;                        // in words, e.g. "Te < THS fails" or
                                          // "no THS in (0, 90 deg) closes the relations"
  std::vector<FeasibleRange> feasible;    // one per prescribed value, in the prescription's order
  std::optional<DoubleDesign> nearest;    // the candidate first_failure comes from: a closure of
                                          // the relations that is no physical design
};

/// For a prescription that gives no design (solve_any empty, parameters fixing a design): the
/// first failure and the feasible ranges.
///
/// Method (explain.cc). With three values held, THS fixes the design in closed form (or, where the
/// three are three of Dm F To Ds and fix THS themselves, Te does), so the designs with the three
/// held form a curve p(t) of the fourth value, and its feasible set is the image of the curve over
/// the stretches of t where the design is physical. Its ends are where a condition of the domain
/// turns, where the number of designs changes (a fold, To crossing 90°), where p has an extremum,
/// and the curve's limits at t → 0° and 90°. The curve is walked in kCurveSteps even steps of t,
/// with samples from 1e-3 to 1e-12 of each end and of each turn known beforehand (THS = To,
/// 180° − To, Te); each event between two samples is refined to rounding (bisection, golden
/// section, Richardson's extrapolation for a limit); one solve between two consecutive ends, or
/// a physical design of the curve met there, tells whether that stretch gives designs.
///
/// Limits: a stretch of t that turns physical and back between two samples without a turn known
/// beforehand (narrower than 0.5° of THS), or an extremum of p within one step that the samples
/// do not show, can be missed. At the corner THS → 90°, To → 90° an end is the curve's
/// extrapolated limit, good to about 1e-7 relative, where the solver itself finds no design within
/// about 1e-6 of it.
///
/// Cost: the ranges take some 700 times a design's solve (bench/complete_bench.cc, the
/// no-design row); without them (`ranges` false, `feasible` left empty) the row costs
/// about three (its solve and the closures that name the first failure).
inline constexpr int kCurveSteps = 180;
NoDesign explain(const Prescription& p, bool ranges = true);

}  // namespace ombrelta

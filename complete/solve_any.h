// The complete solver: every physical open Cassegrain design with any four of the six primary
// parameters Dm F To Ds Te Lm prescribed, in double precision, and, when there is none, why not
// and where one would be.
//
// A design is physical when Dm, F, Ds, A, C and Lm are positive, ECC > 1, 0 < Te < THS < To and
// To + THS < 180° (geometry/forward.h, Physical). Of the fifteen sets of four parameters fourteen
// fix a design; Dm, F and To fix THS by G1 and then Ds by G2, so Dm F To Ds is over-determined.
//
// Method (solve_any.cc derives every step). With x = tan(THS/2) and T = tan(THO/2) the relations
// become polynomial (half-angle substitution; E = cot THE):
//   R1 (G1)            Dm·(1 − T²x²) = 4·F·x·(1 + T²)
//   R2 (G2, margin h)  Ds·(T + x)·(1 − T·x) = Dm·(T − x)·(1 − T·x) − 2·h·x·(1 + T²)
//   R3 (G4, G5)        4·x·Lm = 4·x·F·(1 + T²) − Ds·(1 − x² + 2·x·E)
// For each of the fourteen sets the unknowns other than x are eliminated in closed form (each
// appears linearly, or squared where To is unknown), which leaves one polynomial P(x) of degree
// 2 to 14 whose roots include every solution's x in (0, 1), that is THS in (0°, 90°).
//
/// Coverage: a polynomial is monotonic between consecutive roots of its derivative (Rolle), so
/// the roots of P' (found the same way, down to a linear polynomial) cut (0, 1) into pieces each
/// holding at most one root of P, which is there exactly when P changes sign across the piece; a
/// double root is a root of P' where P vanishes to rounding. No scan step exists that two close
/// roots could hide in: two roots always have a root of P' between them. Every root is refined by
/// bisection-safeguarded Newton, which never leaves its piece, to the last bit of x. Each root
/// then closes the rest of the design in closed form; where the value the closing does not impose
/// (Ds, else Lm, else Dm) is off by more than 64 ulp, secant steps on that relative mismatch
/// polish x. A root that squaring brought in (the other sign of T) or one outside the physical
/// domain is dropped, because its design does not give back the four prescribed values (within
/// 1e-7) or is not physical. Residuals are relative throughout, so the scale of the design does
/// not matter.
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
/// about 1e-12 relative, with designs just inside and none just outside.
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
/// first failure and the feasible ranges. The ranges come from a scan of each value over its
/// domain (kFeasibleScan points, geometric for a length from 1e-4 times the smallest prescribed
/// length to 1e4 times the largest, even for an angle), each change refined by bisection; a
/// feasible range narrower than a scan step may be missed, and one reaching the scan's end is
/// reported as reaching the domain's bound.
inline constexpr int kFeasibleScan = 241;
NoDesign explain(const Prescription& p);

}  // namespace ombrelta

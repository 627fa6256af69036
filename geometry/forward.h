// The forward model of an open Cassegrain design in double precision: from the focal length F,
// the offset angle THO, the half angle THS that the main reflector subtends at F1 and the feed
// half angle THE, every quantity of the design, by the relations G1 to G6 (relations.h) evaluated
// in double throughout, with the hyperboloid's a = C/ECC, the beam clearance and the offset
// centre. It is what the complete solver, the antenna figures and the meshes rest on; the
// dialogue's float solvers do not use it.
//
// A clearance margin h generalises the family: the subreflector's edge nearest the beam reflected
// by the main reflector's lower edge (the upper edge for To ≤ 90°, the lower one above) stands h
// clear of that beam (h = 0, To ≤ 90°: on that beam, the dialogue's designs; the dialogue measures
// at the upper edge whatever To, so its designs with To > 90° put the lower edge beyond the main
// reflector, which the domain below refuses). Only the subreflector's size changes with h
// (generalised G2, forward.cc); its shape, fixed by THS and THE through G3, does not.
//
// Worked example: F 1, THO 45°, THS 35.2368°, THE 15°, h 0 gives DM 1.5144, DS 0.2000,
// ECC 2.4162, C 0.2574, A 0.1065, DISTM 0.6568, THV 5.55°, CLR 0, XCEN 0.9280 (the dialogue's
// option 1 report, with G7 mended).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "geometry/design.h"
#include "geometry/options.h"

namespace ombrelta {

/// One design in double precision, fields as in DesignGeometry (angles in radians, lengths in the
/// design's one unit), and the clearance margin it was built for.
struct DoubleDesign {
  double DM = 0;     // main reflector diameter (projected aperture)
  double F = 0;      // focal length of the MR paraboloid
  double THO = 0;    // offset angle of the main reflector, radians
  double DS = 0;     // subreflector diameter (edge-to-edge chord)
  double A = 0;      // semi-transverse axis a of the SR hyperboloid, C/ECC
  double C = 0;      // half interfocal distance of the SR hyperboloid
  double THS = 0;    // half angle the MR subtends at F1, about the SR axis, radians
  double THE = 0;    // feed half-subtended angle, radians
  double ECC = 0;    // eccentricity of the SR hyperboloid
  double DISTM = 0;  // distance from the MR surface to the feed point, along the SR axis
  double THV = 0;    // SR edge angle seen from the MR point on the SR axis, radians
  double CLR = 0;    // beam clearance: the gap from the lower MR edge's beam to the SR edge nearest it
  double XCEN = 0;   // centre of the MR offset, from the paraboloid axis
  double H = 0;      // the clearance margin the design was built for (CLR equals it)
};

/// Every quantity of the design fixed by F, THO, THS, THE (radians) and the margin h.
DoubleDesign forward_design(double F, double THO, double THS, double THE, double h = 0);

/// The value of one of the six primary parameters in the design (an angle in radians).
double param_value(const DoubleDesign& d, Param p);

/// Each quantity's field in the double design, in the order of kQuantities: the one map between
/// the float record and the double design.
inline constexpr std::array<double DoubleDesign::*, kQuantities.size()> kDoubleFields{
    &DoubleDesign::DM,  &DoubleDesign::F,     &DoubleDesign::THO, &DoubleDesign::DS,  &DoubleDesign::A,
    &DoubleDesign::C,   &DoubleDesign::THS,   &DoubleDesign::THE, &DoubleDesign::ECC, &DoubleDesign::DISTM,
    &DoubleDesign::THV, &DoubleDesign::CLR,   &DoubleDesign::XCEN};

/// The design as the float record holds it, each field rounded to nearest.
DesignGeometry to_float(const DoubleDesign& d);

/// A float record widened field by field (exact); H is 0.
DoubleDesign to_double(const DesignGeometry& g);

/// The conditions of a physical design, in the order a root cause is looked for: the inputs'
/// angles first, then the lengths they give.
enum class Physical {
  kFinite,            // every quantity is a finite number
  kFPositive,         // F > 0
  kDmPositive,        // DM > 0
  kDsPositive,        // DS > 0
  kTePositive,        // THE > 0
  kTeBelowThs,        // THE < THS: the feed sees the SR under a smaller angle than F1 does
  kThsBelowTo,        // THS < THO: the MR lies wholly to one side of its axis (an offset design)
  kSumBelow180,       // THO + THS < 180°: the upper MR edge is in front of F1
  kEccAboveOne,       // ECC > 1: the subreflector is a hyperbola
  kCPositive,         // C > 0
  kAPositive,         // A > 0
  kLmPositive,        // DISTM > 0: the feed stands in front of the MR surface
  kSrInFront,         // the subreflector stands in front of the MR surface (nearer to F1)
};

inline constexpr int kPhysicalCount = 13;

/// kSrInFront: the subreflector's lower edge stands at least this fraction of its distance from F1
/// in front of the main reflector (far above rounding, far below any built gap).
inline constexpr double kSrGap = 1e-12;

/// What a physical design satisfies, in words: "Te < THS". Indexed by Physical.
std::string_view physical_rule(Physical c);

/// The conditions a design fails, in the order of Physical; empty for a physical design. A design
/// with a quantity that is not a number fails kFinite and whatever else it visibly fails.
std::vector<Physical> physical_failures(const DoubleDesign& d);

/// Whether the design is physical (no condition fails).
inline bool physical(const DoubleDesign& d) { return physical_failures(d).empty(); }

}  // namespace ombrelta

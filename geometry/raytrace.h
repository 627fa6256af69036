// A physical check of a solved design: the antenna is rebuilt from its reported quantities in the
// plane of symmetry, and the feed's central ray and its two edge rays are traced through it, from
// the feed point F2 to the subreflector, to the main reflector and out to the aperture plane.
// Nothing here uses the relations the solvers use: the surfaces are built from the definitions of
// the two conics alone, and every intersection is found by bisection. So a design whose numbers
// do not belong together (a wrong relation, a search that stopped short, an eccentricity that is
// no hyperbola) shows up as a departure or a fault, not as a restated formula.
//
// A measurement, not a design formula: it runs in double throughout, from the float record.
//
// Coordinates (x, y) in the plane of symmetry, lengths in the design's unit:
//   - origin at F1, the paraboloid's focus and the subreflector's focus nearer to it;
//   - x along the paraboloid axis: the vertex at (−F, 0), the beam leaving towards +x;
//   - y across the axis, towards the main reflector's offset. A direction seen from F1 at angle
//     ψ from the axis, towards the main reflector, is (−cos ψ, sin ψ).
// Main reflector: the points as far from F1 as from the directrix x = −2·F; its edges are seen
// from F1 at THO − THS (lower) and THO + THS (upper). Subreflector: the branch, around F1, of the
// hyperbola with foci F1 and F2 whose points are 2·A nearer to F1 than to F2; its axis points from
// F1 along THO and F2 stands 2·C from F1 on it. The feed sees the subreflector edges at ±THE about
// that axis, looking back towards F1.
//
// Worked example: F 1, THO 45°, DS 0.2, THE 15° (option 1) traces with every departure below
// 1e-5 and its clearance within kTraceSearched·F of zero; the test suite checks it.
#pragma once

#include <array>
#include <limits>
#include <vector>

#include "geometry/arith.h"
#include "geometry/design.h"
#include "geometry/forward.h"

namespace ombrelta {

/// A point or a direction in the plane of symmetry (see above).
struct Vec2 {
  double x = 0;
  double y = 0;
};

/// Why a design could not be traced; kNone when every ray reached the aperture plane.
enum class TraceFault {
  kNone,
  kNotFinite,             // F, C, A, THO, THS or THE is not a finite number
  kNoParaboloid,          // F is not positive
  kNoHyperbola,           // not 0 < A < C: no hyperbola branch around F1 with these foci
  kMissesSubreflector,    // a feed ray passes the subreflector without meeting it
  kSubreflectorOutside,   // the subreflector point lies beyond the main reflector surface
  kMissesMainReflector,   // a ray from the subreflector never meets the main reflector
};

/// One traced ray: F2, its point on the subreflector, on the main reflector, on the aperture plane.
struct TracedRay {
  std::array<Vec2, 4> path{};
  int points = 0;  // how many of the four the trace reached (4 when complete)
  double length = std::numeric_limits<double>::quiet_NaN();  // along the path, when complete
};

inline constexpr int kCentralRay = 0;  // along the subreflector axis
inline constexpr int kLowerRay = 1;    // to the main reflector edge at THO − THS
inline constexpr int kUpperRay = 2;    // to the main reflector edge at THO + THS

// How far a traced design departs from what it reports, each the largest over the rays it
// concerns. Lengths are relative (to the quantity, or to F), angles in radians. Not a number
// when the trace did not complete or a reported quantity it is compared with is not finite.
struct Departures {
  double a_semi_axis;    // A against C/ECC, relative
  double focus_image;    // angle between a ray leaving the SR and the line from F1 through its point
  double sr_edge_angle;  // SR edge points against THO ± THS seen from F1
  double chord;          // traced SR chord against DS, relative to DS
  double mr_edge;        // MR points of the edge rays against the edges seen at THO ± THS, /F
  double aperture;       // traced projected aperture against DM, relative to DM
  double centre;         // traced aperture centre against XCEN, relative to F
  double collimation;    // angle between an outgoing ray and the paraboloid axis
  double path_length;    // longest less shortest path from F2 to the aperture plane, /F
  double feed_distance;  // F2 to the MR along the SR axis against DISTM, relative to F
  double thv;            // SR edge seen from the MR point on the SR axis, against THV
  double clearance_gap;  // lower beam edge less upper SR edge, against CLR, relative to F
  double clearance;      // |CLR| relative to F
};

/// The traced antenna. Points that the trace did not reach are not a number; the vertices, F2
/// and the subreflector axis are set whenever the quantities they are made of are numbers.
struct TracedGeometry {
  TraceFault fault = TraceFault::kNone;
  Vec2 F1;         // the origin
  Vec2 F2;         // the feed point
  Vec2 mr_vertex;  // (−F, 0)
  Vec2 sr_vertex;  // on the SR axis, C − A from F1
  Vec2 mr_axis;    // unit direction from F1 towards the paraboloid vertex: (−1, 0)
  Vec2 sr_axis;    // unit direction from F1 towards F2; THO from mr_axis
  Vec2 mr_lower;   // MR points of the lower and upper edge rays
  Vec2 mr_upper;
  Vec2 sr_lower;   // SR points of the edge rays (the subreflector's edges)
  Vec2 sr_upper;
  double aperture_x = std::numeric_limits<double>::quiet_NaN();  // the plane x = aperture_x
                                                                 // through the foremost MR edge
  std::array<TracedRay, 3> rays{};  // kCentralRay, kLowerRay, kUpperRay
  double clearance = std::numeric_limits<double>::quiet_NaN();  // traced gap between the beam
                                                                // from the lower MR edge and the
                                                                // upper SR edge (positive: clear)
  double sr_margin = std::numeric_limits<double>::quiet_NaN();  // smallest distance, along a ray
                                                                // from F1, from the SR to the MR
  Vec2 mr_on_axis{std::numeric_limits<double>::quiet_NaN(),   // the MR point on the SR axis
                  std::numeric_limits<double>::quiet_NaN()};
  double feed_distance = std::numeric_limits<double>::quiet_NaN();  // from it back to F2: the
                                                                    // traced DISTM
  double edge_angle = std::numeric_limits<double>::quiet_NaN();  // the SR edge seen from it, of
                                                                 // the two edges the one farther
                                                                 // from THV: the traced THV
  Departures departures{};
};

/// Traces a solved design (angles in radians, as the record holds them). The float record is traced
/// as its fields widened to double: the two give the same trace of the same numbers.
TracedGeometry trace_design(const DesignGeometry& g);
TracedGeometry trace_design(const DoubleDesign& g);

/// How many points each section of trace_sections has by default, edge to edge.
inline constexpr int kSectionPoints = 301;

// Points along the two reflectors' sections in the plane of symmetry, for drawings and for other
// tools. Each point is found as the tracer finds a meeting, on the ray from a focus: the main
// reflector's from F1, evenly in the angle ψ from the paraboloid axis; the subreflector's from
// F2, evenly in the feed's angle about the subreflector axis, from −THE to +THE. The end points
// are the traced edges themselves.
struct Sections {
  std::vector<Vec2> main_reflector;  // lower edge to upper edge; empty when F is not positive
  std::vector<Vec2> subreflector;    // lower edge to upper edge; empty when there is no hyperbola
  std::vector<Vec2> to_vertex;       // the paraboloid on from the edge nearer its axis to the
                                     // vertex; empty when the vertex lies between the edges
  bool mr_traced = false;  // the main reflector ends at its traced edges; otherwise where the
                           // design says F1 sees them, at THO − THS and THO + THS
};

/// The sections of a design and its trace (trace_design of the same design).
Sections trace_sections(const DesignGeometry& g, const TracedGeometry& t, int points = kSectionPoints);
Sections trace_sections(const DoubleDesign& g, const TracedGeometry& t, int points = kSectionPoints);

// What float precision leaves of a sound design's departures, for the checks that use them. The
// tracing itself runs in double in both builds, with bisection to the last bit; what the build
// changes is how the design's floats were computed (geometry/arith.h), and so how closely they
// belong together. Sound designs here: eccentricities from 1.3 to 10, feed angles from 8°, angles
// well away from 0° and 90°, THO + THS up to about 120°.
//
// A design is a set of floats (relative rounding 6e-8 each). In the primary build a formula is
// evaluated in double and rounded once, when its result is stored. A quantity that an option
// computes in closed form then comes out of at most a dozen stored roundings, passed through
// relations whose condition numbers stay below about 10 on sound designs, and the main
// reflector's lever arm from F1 is at most about 3·F: some 1e-6. kTraceLength and kTraceAngle
// leave a factor of ten over that, and are still two orders of magnitude below what one wrong
// relation gives.
//
// In the secondary build every operation of a formula is rounded to float. Where a formula adds
// and divides terms of one size, that multiplies the departures by a few. Option 4's feed angle
// is of another kind: the arc cosine of a quotient near cos 8° = 0.99, where an absolute error e
// of the argument becomes e/sin THE of angle. The quotient's numerator and denominator are two
// nearly equal sums, so the roundings they share cancel and some four of its own remain:
// e = 2.5e-7, and THE is off by 1.8e-6 rad. A (G7, sin THE in its denominator) is then off by
// cot THE times that, 1.3e-5 relative, and so is the eccentricity of the hyperbola the trace
// builds from C and A. At ECC 1.3 and THS 57° the two errors together turn the subreflector edge
// seen from F1 by sin THS·(2·ECC·cos THE/(ECC² − 1) − 1)·(ΔTHE/sin THE) = 3e-5 rad, and the main
// reflector point on that ray moves F/cos³((THO + THS)/2) per radian, 7·F at 117°: 2.1e-4·F.
// G7's own roundings (its numerator cos THE·ECC − 1 is a difference of nearly equal terms) add
// about a tenth. These are first-order bounds with every rounding of one sign; kTraceLength and
// kTraceAngle round them up, and stay more than an order of magnitude below what a quantity off
// by a hundredth gives (7e-3·F for DISTM, 1e-3 rad for THV on the worked design).
//
// In both builds the conics are exact for the floats they are built from: kTraceConic, for their
// focal properties, does not depend on how the floats were computed.
inline constexpr double kTraceLength = kSecondaryVariant ? 3e-4 : 1e-5;  // relative
inline constexpr double kTraceAngle = kSecondaryVariant ? 4e-5 : 1e-5;   // radians
inline constexpr double kTraceConic = 1e-12;
// The one relation an option meets through its root search holds only as closely as the search
// converged: the clearance of options 1, 2 and 4 (the subreflector diameter G2 is their
// residual) and the aperture of option 3 (G1). A search stops when the end just moved stepped
// less than 1e-5 rad; at the rate false position converges on these designs the root is then a
// few such steps further, and these quantities move by no more than a few F (or DM) per radian
// of THS. 20 such steps cover that.
//
// The same holds in the secondary build. The step the rule compares is the difference of two
// nearby floats, exact in float, and floats at these angles lie at most 1.2e-7 rad apart, a
// hundredth of the 1e-5. A residual evaluated in float carries ten to fifteen roundings of values
// of the size of DS (or DM), under 1e-6 of it; at the slopes G2 and G1 have at sound roots, at
// least 2.5·DS and 1.4·DM per radian, that blurs the root by under 4e-7 rad. So the rule fires
// at the same stage of the convergence as in double, and a step that rounding drives near the
// root is far below 1e-5 and ends the search there.
inline constexpr double kTraceSearched = 20.0 * 1e-5;
// Option 5's third search stops much further short of its zero (its worked design ends at THO
// 45.08° where the zero has 45.00°), and near the limit angle the offset angle moves many times
// faster than THS. Its clearance comes out at a few thousandths of F; 1e-2·F is allowed. The
// shortfall is the stopping rule's, not rounding's, and is the same in both builds.
inline constexpr double kTraceClearanceOption5 = 1e-2;

/// The tolerance of the aperture departure for a design of this option (1 to 5).
constexpr double trace_aperture_tolerance(int option) {
  return option == 3 ? kTraceSearched : kTraceLength;
}

/// The tolerance of |CLR| relative to F for a design of this option (1 to 5): the clearance of a
/// solved design is zero but for the search that closes it.
constexpr double trace_clearance_tolerance(int option) {
  return option == 3 ? kTraceLength : option == 5 ? kTraceClearanceOption5 : kTraceSearched;
}

}  // namespace ombrelta

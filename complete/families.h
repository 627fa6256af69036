// Every family's forward model, physical domain and complete solver: the designs of a family
// (geometry/family.h) with any four of the six parameters Dm F To Ds Te Lm prescribed, in double.
//
// The forward model. Every family is fixed by F, To, THS, Te and its margin h:
//   - classical: α = To and β = 0 (a feed along the axis has the cone about that axis at F1 too),
//     and |k| = tan(THS/2)/tan(Te/2) (G3);
//   - compensated: the map from the feed to the aperture is affine, ζ_p = a·ζ_f + b, and its edges
//     give a and b; a 2 × 2 matrix [a b; 0 1] that factors into two rotations about a diagonal
//     [−k 0; 0 1] has the singular values in the ratio |k| (families.cc derives it), so k, then α
//     and β, follow in closed form.
// So every family has the same unknowns as the classical Cassegrain, and every length is affine
// in F and h at fixed To, THS and Te.
//
// What fixes the scale (the closure), from what can block in each family:
//   - Cassegrain, classical and compensated: the subreflector stands between F1 and the main
//     reflector, on the beam's side (its edges lie along the edge rays To ± THS, above the axis),
//     and can block the beam; its edge nearest the beam stands h below the ray from the main
//     reflector's lower edge (h = 0: on it). In the compensated family F2 lies below the axis
//     (geometry/family.h), never in the beam, so the subreflector is what blocks.
//   - classical Gregorian: the subreflector lies beyond F1, below the paraboloid axis (its points
//     are F1 − r1·u(ψ), ψ in (0, π)), and can never block; F2 lies on the subreflector axis at
//     To, on the beam's side, and stands h below the lower edge's ray (h = 0: on it). (F2 stands
//     on the axis of the ray bundle from F1 to the main reflector, as the classical Cassegrain's
//     feed stands in the bundle from the subreflector: the horn's own shadow, not the closure's.)
//   - compensated Gregorian: the subreflector and F2 (α < 0) both lie below the axis; nothing
//     blocks, so the scale is the engineer's: the margin h, the subreflector's clearance below the
//     beam (the lower edge's ray less the highest subreflector edge). It has no default and must
//     exceed the lower edge's height 2·F·tan((To − THS)/2), the least clearance of a subreflector
//     below the axis.
//
// Which sets of four fix a finite set of designs. Dm, To and THS (with F) are the only quantities
// that Te leaves alone in the compensated families, so no four of the six are tied there: all
// fifteen sets fix designs. In the classical Cassegrain Dm, F and To fix THS (G1) and then Ds (the
// closure and the hyperbola's symmetry: DS = 2·sin THS·(y_low − h)/sin(To + THS)), so Dm F To Ds is
// over-determined. In the classical Gregorian Dm, F and To fix THS, then C by the closure
// (2·C·sin To = y_low − h) and Lm = 2·F/(1 + cos To) − 2·C: Dm F To Lm is over-determined, while
// Ds (which holds e, so Te) is free. Every other set fixes designs.
//
/// Coverage, set by set.
///   - The classical Cassegrain is today's complete solver (complete/solve_any.h).
///   - The classical Gregorian: each of its fourteen sets is eliminated into one polynomial in
///     tan(THS/2), of degree 1 to 10 (complete/gregorian.cc derives each), whose every root in
///     [0, 1] is found (complete/polynomial.h, roots_by_signs: Descartes' rule in the Bernstein
///     basis, clusters by Rolle's theorem). No design with THS in (0°, 90°) is missed, save a double
///     root that rounding hides, as in today's solver.
///   - The compensated families' Dm F To Ds and Dm F To Lm: Dm, F and To fix the aperture, and the
///     tilt t = tan(α/2) is eliminated into polynomials (complete/compensated.cc: k² is rational in
///     t), of degree 6 for each closure edge and chord ratio, 11 for each closure edge, whose every
///     root on the tilts a compensated design can have (α < 0, 1 + b·t > 0 with b the aperture's
///     mean half-angle tangent) is found the same way: no design is missed there either.
///   - The compensated families' Dm F To Te is closed form.
///   - The compensated families' other twelve sets are scanned: with F eliminated linearly, each
///     leaves as many relative residuals as unknown angles (d = 1 or 2 of THS, To, Te; Dm with F
///     gives THS from To in closed form by G1). For d = 1 the residual is sampled at kScan1 + 1
///     points crowded towards the ends of its domain, the ends included, and at each decade from
///     1e-5 to 1e-14 beside each end; each sign change between two finite samples is refined by
///     bisection-safeguarded secant steps to the last bit, and each sample that is a local minimum
///     of |r| without a sign change is searched by golden section for the two roots of a close
///     pair. A root is missed only where two lie within one step and the residual's curvature
///     changes sign between them, or where it lies between a domain's end that is a pole and the
///     sample nearest it. For d = 2 the two residuals are sampled on the grid of the same points
///     in each coordinate (kScan2 + 1 of them, with every other decade from 1e-5 to 1e-11 beside
///     each end); every cell whose corners give both signs of both residuals is a candidate,
///     solved by Newton's method from its centre; a solution is missed where a zero curve crosses
///     a cell without changing its corners' signs (it clips a corner, or two solutions share a
///     cell). These sets carry no proof that no root is missed. Seen on 480 random designs per
///     family (To 10° to 80°, THS 3° to 60°, Te 2° to 30°, every fifth with a margin) through
///     every set, 7,200 solves, and on 480 more whose lower main-reflector edge lies within 0.005°
///     to 0.2° of the axis (To − THS, the corner where the compensated Gregorian's closure has its
///     pole), 7,200 solves: none missed in the compensated Gregorian; in the compensated
///     Cassegrain 1 and 21, every one in the sets with Lm and Ds both given (F To Ds Lm most), of
///     designs whose feed cone reaches within 3.5° of the hyperboloid's asymptote, C below
///     0.003·F (a subreflector that degenerates towards F1).
/// Every root is closed into a design by the forward model and kept only when the design gives
/// back the four prescribed values within 1e-9 and is physical.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "complete/solve_any.h"
#include "geometry/family.h"
#include "geometry/options.h"
#include "geometry/vec3.h"

namespace ombrelta {

/// The design of the family with F, To, THS, Te (radians) and the margin h.
FamilyDesign family_design(Family family, double F, double To, double THS, double Te, double h = 0);

/// A classical Cassegrain design of the forward model (geometry/forward.h) as a family design.
FamilyDesign family_design(const DoubleDesign& d);

/// The value of one of the six parameters in the design.
double param_value(const FamilyDesign& d, Param p);

/// The subreflector's two edges in the plane of symmetry (z = 0), the one on the ray to the upper
/// main-reflector edge (To + THS) first: C·ρ(ψ)·u(ψ), ρ = (e² − 1)/(e·(1 + e·cos(ψ − α))) (the
/// conic's polar form about F1, families.cc).
std::array<Vec3, 2> subreflector_edges(const FamilyDesign& d);

/// F2 = 2·C·u(α).
Vec3 feed_point(const FamilyDesign& d);

/// The feed axis at F2, a unit vector: u(α + π + β) = (cos(α + β), −sin(α + β), 0).
Vec3 feed_axis(const FamilyDesign& d);

/// The feed horn's clearance from the beam: the horn is a disk of diameter `horn` at F2 square to
/// the feed axis, and the beam the cylinder along x over the aperture circle (centre (XCEN, 0),
/// radius Dm/2). Positive: the gap between the horn's shadow and the beam; negative: how far the
/// shadow reaches into it (−Dm/2 when it covers the beam's axis). F2_GAP for a horn of no size.
double horn_gap(const FamilyDesign& d, double horn);

/// The conditions of a physical design of a family, in the order a root cause is looked for.
enum class FamilyPhysical {
  kFinite,            // every quantity is a finite number
  kFPositive,         // F > 0
  kDmPositive,        // Dm > 0
  kTeInRange,         // 0 < Te < 90°
  kTeBelowThs,        // classical: Te < THS, the conic's |k| > 1
  kThsBelowTo,        // 0 < THS < To: the main reflector wholly on one side of its axis
  kSumBelow180,       // To + THS < 180°
  kConic,             // e > 1 (Cassegrain) or 0 < e < 1 (Gregorian)
  kCPositive,         // C > 0
  kDsPositive,        // Ds > 0
  kRimOnConic,        // Cassegrain: both edges on the hyperboloid's sheet around F1;
                      // Gregorian: both beyond F1
  kInsideParaboloid,  // both subreflector edges in front of the main reflector
  kLmPositive,        // Lm > 0: F2 in front of the main reflector
};

inline constexpr int kFamilyPhysicalCount = 13;

/// What a physical design satisfies, in words, for its family: "Te < THS", "0 < ECC < 1", …
std::string_view family_rule(Family family, FamilyPhysical c);

/// The conditions the design fails, in order; empty for a physical design.
std::vector<FamilyPhysical> family_failures(const FamilyDesign& d);

/// Four prescribed values of a family, and the margin: none means 0 in the families whose closure
/// is a blockage, and is refused in the compensated Gregorian, whose scale only the margin gives.
struct FamilyPrescription {
  Family family = Family::kClassicalCassegrain;
  std::array<Prescribed, 4> given{};
  std::optional<double> h;
};

/// Why these parameters fix no design of the family, in words; empty when they do.
std::string why_not_fixed(Family family, std::span<const Param> params);

/// Every physical design, or why there is none.
struct FamilySolution {
  std::vector<FamilyDesign> designs;  // ascending in THS, then To
  std::string why;                    // empty with designs; else the refusal, or the first
                                      // condition the nearest candidate fails, in words
};

/// The scan sizes of the coverage argument above (the compensated families' scanned sets).
inline constexpr int kScan1 = 160;
inline constexpr int kScan2 = 64;

/// For a prescription of a family that gives no design (parameters fixing designs, a margin
/// where one is needed): where each prescribed value, the other three and the margin held, gives
/// one. Each value is scanned at kFeasibleScan points, geometric for a length, even for an
/// angle, each change bisected to 1e-13 relative (the classical family's explain in
/// complete/solve_any.h walks its solution curve instead); a range narrower than a scan step may
/// be missed.
inline constexpr int kFeasibleScan = 241;
std::vector<FeasibleRange> feasible_ranges(const FamilyPrescription& p);

/// Every physical design of the family with the four prescribed values and the margin.
/// Accuracy: a design made by the forward model comes back with its parameters within 1e-9
/// relative (the tests' box), except near a double root.
FamilySolution solve_family(const FamilyPrescription& p);

}  // namespace ombrelta

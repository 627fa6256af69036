// The four families of offset dual-reflector designs, and the one description in double that
// serves them all.
//
// Frame (as geometry/raytrace.h and antenna/reflectors.h): origin at F1, the paraboloid's focus;
// x along the paraboloid axis, its vertex at (−F, 0, 0) and the beam leaving towards +x; y towards
// the main reflector's offset; z across the plane of symmetry. In the plane, a direction is named
// by its angle from −x (towards the vertex), positive turning towards +y:
//   u(φ) = (−cos φ, sin φ).
// The paraboloid's point seen from F1 along u(φ) lies 2·F/(1 + cos φ) from F1 and 2·F·tan(φ/2)
// from the axis, and reflects that ray into +x.
//
// The subreflector is a conic of revolution with foci F1 and F2 = 2·C·u(α) and eccentricity e:
//   - Cassegrain, e > 1: the sheet of the hyperboloid around F1, |P − F2| − |P − F1| = 2·A,
//     A = C/e. A ray from F2 meets it and leaves as if from F1, on the same side of F1 as the
//     subreflector point.
//   - Gregorian, 0 < e < 1: the ellipsoid |P − F1| + |P − F2| = 2·A, A = C/e, the part beyond F1
//     (on the far side of F1 from F2). A ray from F2 meets it, is sent through F1, and crosses
//     there to the main reflector.
// α is the subreflector axis's angle (F1 → F2) from −x, β the feed axis's angle at F2 from the
// line F2 → F1, positive in the same sense, so the feed axis is u(α + π + β) = (cos(α + β),
// −sin(α + β), 0) (antenna/reflectors.h's feed_axis with THO = α, tilt = β).
//   - classical: β = 0, the feed looks along the subreflector axis;
//   - compensated: tan(β/2) = k·tan(α/2), k = (e + 1)/(e − 1) (the Mizuguchi condition, derived
//     below): no geometrical-optics cross-polarisation.
//
// One map carries every family (the derivation the solver rests on). Name a direction at a point
// by its stereographic coordinate about an axis, ζ = tan(θ/2)·e^(iφ), θ its angle from the axis
// and φ its azimuth about it (φ = 0 on the +y side of the plane, so that in the plane ζ is real and
// signed as the angles above).
//   1. At F2, a feed direction at θ from the line F2 → F1 (in the plane: CCW angle θ) meets the
//      conic at the distance (the polar form about F2, from the conic's definition: for the
//      hyperboloid |w + ρ·d|² = (ρ − 2·A)², w = F2 − F1, for the ellipsoid (2·A − ρ)², both giving)
//        r2(θ) = C·(e² − 1) / (e·(e·cos θ − 1)),
//      positive for the hyperboloid's near sheet while e·cos θ > 1, always for the ellipsoid.
//   2. The triangle F1 F2 P, its sides r1 = |P − F1|, r2 and 2·C, with r2 ∓ r1 = 2·A: the law of
//      sines gives, for the hyperboloid, 1/e = sin((ψ − θ)/2) / sin((ψ + θ)/2) with ψ the angle at
//      F1 from F1 → F2 to P (G3), and for the ellipsoid e = sin((ψ' − θ)/2) / sin((ψ' + θ)/2) with
//      ψ' the angle at F1 from the line beyond F1 (−u(α)) to P. By the sum and difference of
//      sines these expand into tan(θ/2)·(e + 1) = tan(ψ/2)·(e − 1) for the hyperboloid and
//      tan(θ/2)·(1 + e) = tan(ψ'/2)·(1 − e) for the ellipsoid. The ray leaving F1 runs
//      along P − F1 (hyperboloid) or through F1 away from P (ellipsoid: on the other side of the
//      axis, its angle −ψ'). Signed alike, with P on the side θ measures (the CCW angle from
//      F2 → F1 turns the other way round F1 from the CCW angle from F1 → F2), both families give
//      for the ray leaving F1 at the angle ψ₁ from F1 → F2 (CCW)
//        tan(ψ₁/2) = −k·tan(θ/2),   k = (e + 1)/(e − 1),
//      k > 1 for the hyperboloid, k < −1 for the ellipsoid. Off the plane the azimuth is kept by
//      the hyperboloid (a surface of revolution: the ray stays in its meridian plane) and turned by
//      π through the crossing at F1 for the ellipsoid: in the complex coordinate, ζ₁ = −k·ζ₂.
//   3. At F1 the axis F1 → F2 stands at α from −x: ζ_p = (ζ₁ + t)/(1 − t·ζ₁), t = tan(α/2), the
//      half-angle addition formula (a rotation of the sphere of directions about z). At F2 the
//      feed axis stands at β from F2 → F1: ζ₂ = (ζ_f + c)/(1 − c·ζ_f), c = tan(β/2).
//   4. The paraboloid sends the ray leaving F1 at ζ_p to the aperture point w = y + i·z = 2·F·ζ_p.
// In matrices (a Möbius map (m11·ζ + m12)/(m21·ζ + m22) composes as the product):
//   [1 t; −t 1]·[−k 0; 0 1]·[1 c; −c 1] = [−k − t·c, t − k·c; t·k − c, 1 + t·k·c].
//
// What follows from it:
//   - The cones are circles. A cone of directions about any axis is a circle on the sphere of
//     directions; a stereographic projection takes circles to circles, and so does every Möbius
//     map. The feed's circular cone of half angle Te about its tilted axis therefore leaves F1 as a
//     circular cone, which meets the plane of symmetry in the two edge rays; by the symmetry about
//     that plane its axis is their bisector, at To from −x, and its half angle is THS, half the
//     angle between them. Its image in the aperture, w = 2·F·ζ_p, is again a circle, through
//     2·F·tan((To ∓ THS)/2): a circular aperture of diameter
//       Dm = 2·F·(tan((To + THS)/2) − tan((To − THS)/2)) = 4·F·sin THS / (cos THS + cos To)
//     (G1), in every family.
//   - The Mizuguchi condition. A Huygens feed's co-polar field is uniform in its own ζ_f-plane,
//     and a conformal map turns every vector at a point by the same angle, arg of its derivative:
//     the aperture field has no cross-polar part exactly when the map ζ_f → w is affine, m21 = 0:
//       c = t·k,   tan(β/2) = ((e + 1)/(e − 1))·tan(α/2),
//     β of the sign of α in the Cassegrain, of the other sign in the Gregorian. The map is then
//       ζ_p = a·ζ_f + b,  a = −k·(1 + t²)/(1 + t²·k²),  b = t·(1 − k²)/(1 + t²·k²).
//     The antenna tracer confirms the sense (tests/complete_families_test.cc).
//   - Where the main reflector lies. With the feed's edges at ζ_f = ±tan(Te/2), the aperture's
//     edges are at b ± a·tan(Te/2); the main reflector lies on +y (b > 0 with To > THS) only for
//     t < 0: in a compensated design of either family the subreflector axis tilts to the far side
//     of the paraboloid axis, α < 0, and F2 = 2·C·u(α) lies below the axis, never in the beam.
//   - The subreflector's rim is a plane curve. A conic of revolution has at its focus F2 the
//     directrix property |P − F2| = e·δ(P), δ the distance from a plane square to the axis, an
//     affine function of P on the conic's side of it. The rim is where the feed's cone,
//     (P − F2)·f = |P − F2|·cos Te (f the feed axis), meets the conic, so there
//     (P − F2)·f = e·cos Te·δ(P): one linear equation in P. The rim lies in a plane; in the
//     classical family (f along the axis) that plane stands square to the axis.
//
// The six parameters, the same definitions in every family (in the plane of symmetry):
//   Dm  the projected aperture, the difference of the MR edges' distances from the axis;
//   To  the angle at F1 between the paraboloid axis (−x) and the bisector of the MR edge rays;
//   THS half the angle between those rays;
//   Ds  the chord between the subreflector's edges (where the edge rays meet it);
//   Te  half the angle those edges subtend at F2, the feed cone's half angle about the feed axis;
//   Lm  from F2 along the subreflector axis, away from F1, to the paraboloid: 2·F/(1 + cos α) − 2·C.
// And the margin h, measured as CLR, what fixes the scale (complete/families.h derives each):
//   Cassegrain (both) and compensated Gregorian: the lower MR edge's ray (y = 2·F·tan((To − THS)/2),
//     parallel to x) less the highest of the subreflector's edges;
//   classical Gregorian: that ray less F2's height, 2·C·sin α.
#pragma once

#include <array>
#include <string_view>

namespace ombrelta {

/// The four families of designs.
enum class Family {
  kClassicalCassegrain,    // hyperboloid, feed along the subreflector axis (the dialogue's family)
  kCompensatedCassegrain,  // hyperboloid, axes tilted to the Mizuguchi condition
  kClassicalGregorian,     // ellipsoid beyond F1, feed along the subreflector axis
  kCompensatedGregorian,   // ellipsoid beyond F1, axes tilted to the Mizuguchi condition
};

inline constexpr int kFamilyCount = 4;

inline constexpr std::array<Family, kFamilyCount> kFamilies{
    Family::kClassicalCassegrain, Family::kCompensatedCassegrain, Family::kClassicalGregorian,
    Family::kCompensatedGregorian};

constexpr bool is_gregorian(Family f) {
  return f == Family::kClassicalGregorian || f == Family::kCompensatedGregorian;
}

constexpr bool is_compensated(Family f) {
  return f == Family::kCompensatedCassegrain || f == Family::kCompensatedGregorian;
}

/// The family in words: "classical Cassegrain", "compensated Gregorian", …
constexpr std::string_view family_name(Family f) {
  switch (f) {
    case Family::kClassicalCassegrain:
      return "classical Cassegrain";
    case Family::kCompensatedCassegrain:
      return "compensated Cassegrain";
    case Family::kClassicalGregorian:
      return "classical Gregorian";
    case Family::kCompensatedGregorian:
      return "compensated Gregorian";
  }
  return "";
}

/// One design of any family, in double: angles radians, lengths in the design's one unit, the
/// frame and the signs of α and β as above.
struct FamilyDesign {
  Family family = Family::kClassicalCassegrain;
  double DM = 0;     // projected aperture
  double F = 0;      // focal length of the paraboloid
  double THO = 0;    // To: the MR edge rays' bisector at F1, from the paraboloid axis
  double DS = 0;     // chord between the subreflector's edges
  double THE = 0;    // Te: the feed cone's half angle about the feed axis
  double DISTM = 0;  // Lm: F2 to the paraboloid along the subreflector axis, away from F1
  double THS = 0;    // half the angle between the MR edge rays at F1
  double ECC = 0;    // e: > 1 hyperboloid, in (0, 1) ellipsoid
  double C = 0;      // half the distance F1 F2
  double A = 0;      // C/e: the semi-transverse axis (hyperboloid) or semi-major axis (ellipsoid)
  double ALPHA = 0;  // α: the subreflector axis F1 → F2, from −x, positive towards +y
  double BETA = 0;   // β: the feed axis at F2, from the line F2 → F1, positive in α's sense
  double H = 0;      // the margin the design was built for
  double CLR = 0;    // the margin measured on the design (equals H to rounding)
  double XCEN = 0;   // centre of the aperture, from the paraboloid axis
  double F2_GAP = 0; // F2's distance from the beam's cylinder: positive outside, negative inside
};

}  // namespace ombrelta

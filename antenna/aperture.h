// The aperture of a design by geometrical optics: the feed's power carried ray by ray through both
// reflectors (reflectors.h) onto the aperture plane, and the field vectors with it.
//
// The feed is a cos^q field pattern about its axis, its power per solid angle U(θ) = cos^2q θ, and
// a Huygens source for its polarisation (Ludwig's third definition about its axis). A ray at
// (θ, φ) about the feed axis lands at one aperture point; power conserved along the ray tube, the
// aperture power density there is I = U/J, J = dA/dΩ (aperture_per_solid_angle), and the
// aperture field's amplitude is √I. Integrals over the aperture become integrals over the feed's
// cone, dA = J·dΩ:
//   ∫ √I dA = ∫ √(U·J) dΩ,   ∫ I dA = ∫ U dΩ,   ∫ dA = ∫ J dΩ.
//
// Quadrature: θ from 0 to the cone's half angle in `panels` equal panels of an 8-point
// Gauss–Legendre rule each; φ by the trapezoidal rule on [0, π] with 16·panels steps, the
// integrands being even in φ (the antenna is symmetric about its plane) and smooth and periodic,
// where the trapezoidal rule converges faster than any power of the step. Every integrand is
// smooth on the cone (θ = 0 included, where dΩ = sin θ dθ dφ vanishes). On sound designs the
// default kPanels gives the efficiencies and the cross-polar power to better than 1e-12
// relative; the tests halve the step to show it.
//
// Extremes along the rim (θ = the half angle): 64 steps on [0, π], the best refined by golden
// section within a step on either side, to 1e-7 rad in φ. The aperture's peak intensity: the
// best quadrature node, refined by a compass search in the feed's tangent plane to 1e-7 rad. At
// an extreme the value departs from its best by the square of that, times the curvature: the
// levels are good to far below 1e-10 dB.
#pragma once

#include "antenna/conic_trace.h"
#include "antenna/reflectors.h"
#include "geometry/family.h"
#include "geometry/forward.h"

namespace ombrelta::antenna {

/// The default number of θ panels of the cone's quadrature (see above).
inline constexpr int kPanels = 2;

/// What the feed's cone carries to the aperture. Levels are ratios here, not decibels.
struct ConeFigures {
  bool complete = false;        // every ray of the quadrature and the rim reached the aperture
  double amplitude = 0;         // ∫ √(U·J) dΩ: the aperture field's integral ∫ √I dA
  double power = 0;             // ∫ U dΩ: the power in the cone, ∫ I dA
  double area = 0;              // ∫ J dΩ: the area the cone illuminates
  double peak_intensity = 0;    // the largest U/J over the cone (the aperture's peak)
  double rim_intensity_min = 0; // the smallest and largest U/J along the cone's rim
  double rim_intensity_max = 0;
  // Cross-polarisation against the co-polar direction of the axis ray's aperture field, the
  // larger of the feed polarised in the plane of symmetry and across it:
  double cross_peak = 0;        // max |E·x̂_cross| / |E·x̂_co| over the cone (rim and nodes)
  double cross_power = 0;       // ∫ U·|E·x̂_cross|² dΩ / ∫ U·|E·x̂_co|² dΩ
};

/// The cone of half angle `half_angle` about the feed axis tilted by `tilt` (feed_axis), with
/// field exponent q, traced through the whole sheets of both reflectors.
ConeFigures cone_figures(const Reflectors& r, double tilt, double half_angle, double q,
                         int panels = kPanels);

/// The same for a design of any family: the cone of half angle `half_angle` about the unit feed
/// axis `axis` (family_feed_axis), traced through the whole conic and paraboloid
/// (trace_conic_ray). The ellipsoid's tube of rays converges to F1 and leaves it as a spherical
/// wave, so aperture_per_solid_angle holds for it as for the hyperboloid.
ConeFigures cone_figures(const ConicReflectors& r, const Vec3& axis, double half_angle, double q,
                         int panels = kPanels);

/// The feed polarised along p, its axis a: the tangent of the angle by which the aperture field
/// of the ray (θ, φ) is turned from the axis ray's, as |E·cross| / |E·co|. Not a number when a
/// ray does not reach the aperture.
double cross_ratio(const Reflectors& r, const Vec3& a, const Vec3& p, double theta, double phi);

/// The aperture power density U/J (U = cos^2q θ, the feed's power per solid angle) at the
/// aperture point (y, z), for the design's own feed (untilted), found backwards: the main reflector
/// point above (y, z), the subreflector point on the line from F1 to it (the hyperboloid's focal
/// property), and the feed angle at F2. Not a number outside the sheets.
double aperture_intensity(const Reflectors& r, double q, double y, double z);

/// The same for a design of any family with its feed along the unit `axis`: the main reflector
/// point above (y, z), the conic's point on the line through F1 (ahead of F1 on the hyperboloid,
/// beyond it on the ellipsoid), and the feed angle at F2 from `axis`.
double aperture_intensity(const ConicReflectors& r, const Vec3& axis, double q, double y, double z);

/// What the feed horn's shadow takes from the aperture (a circle of diameter DM about (XCEN, 0)):
/// the horn is a disk of diameter D at F2 facing along the feed axis, so its shadow along x is
/// the ellipse about (y_F2, 0) with half axes D/2·|cos THO| in y and D/2 in z.
struct Shadow {
  double area_fraction = 0;       // shadowed area / aperture area
  double amplitude_fraction = 0;  // ∫ over the shadow of √I dA / ∫ over the aperture of √I dA
                                  // (0 without a feed pattern)
};

/// The default number of angular panels of the shadow's quadrature (horn_shadow).
inline constexpr int kShadowPanels = 4;

/// The shadow of a horn of diameter D. `amplitude_total` is the aperture's ∫ √I dA
/// (ConeFigures::amplitude) when the feed pattern q is known; with q not a number only the area
/// is found. Quadrature: polar about the ellipse's centre, 8-point Gauss–Legendre in the radius
/// over the part inside the aperture circle; in the angle, the interval [0, π] cut where the
/// integrand is not smooth (where the circle crosses the ellipse's rim, where a radius touches
/// the circle: both in closed form; for a centre just inside the circle, cuts graded towards the
/// ray along its tangent, where the chords bend sharply), each piece in `panels` 8-point
/// Gauss–Legendre panels of a variable that crowds the points to the cuts. Exact (to rounding) for a shadow wholly inside or
/// outside; otherwise the error falls fast as the panels halve, below 1e-12 relative at the
/// default on the tests' cases, a centre on the rim or within 1e-8 of it
/// included.
Shadow horn_shadow(const DoubleDesign& d, double horn_diameter, double q, double amplitude_total,
                   int panels = kShadowPanels);

/// The shadow of a horn of diameter D at F2 square to the family design's feed axis: the ellipse
/// about (y_F2, 0) with half axes D/2·|cos(α + β)| in y and D/2 in z, by the same quadrature, its
/// amplitude weighted by the family's aperture_intensity.
Shadow horn_shadow(const FamilyDesign& d, double horn_diameter, double q, double amplitude_total,
                   int panels = kShadowPanels);

}  // namespace ombrelta::antenna

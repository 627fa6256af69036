// The two reflectors of a design in three dimensions, and rays traced through them with their
// field vectors, by geometrical optics.
//
// Coordinates extend the plane of symmetry's (geometry/raytrace.h) by z across it, lengths in the
// design's unit:
//   - origin at F1, the paraboloid's focus and the subreflector's focus nearer to it;
//   - x along the paraboloid axis: the vertex at (−F, 0, 0), the beam leaving towards +x;
//   - y towards the main reflector's offset, z = x × y completing a right-handed frame.
// Main reflector: the paraboloid of revolution about the x axis with focus F1, its points as far
// from F1 as from the plane x = −2·F. Subreflector: the sheet around F1 of the hyperboloid of
// revolution with foci F1 and F2 whose points are 2·A nearer to F1 than to F2. F2 stands 2·C
// from F1 along the subreflector axis s = (−cos THO, sin THO, 0).
//
// Every meeting is found in closed form from the definition of the surface, and every reflection
// by the mirror law at the surface's normal (the gradient of its defining function), direction
// and field alike: d' = d − 2(n·d)n, E' = 2(n·E)n − E. Nothing here uses the design relations
// (G1 to G7) or the focal mappings that follow from them, so a figure built on this tracer can be
// checked against those relations, and the other way round. (aperture_per_solid_angle rests on
// the hyperboloid's focal property; the tests check it against finite differences of traced
// points.)
#pragma once

#include <cmath>
#include <limits>

#include "geometry/forward.h"
#include "geometry/vec3.h"

namespace ombrelta::antenna {

/// The reflectors of one design: what the surfaces are made of.
struct Reflectors {
  double F = 0;   // focal length of the paraboloid
  double C = 0;   // half interfocal distance of the hyperboloid
  double A = 0;   // its semi-transverse axis
  Vec3 s;         // unit subreflector axis, from F1 towards F2
  Vec3 F2;        // the feed point, 2·C·s
};

/// The reflectors of a design (F, C, A and THO are read).
Reflectors reflectors(const DoubleDesign& d);

/// The feed axis tilted by `tilt` radians in the plane of symmetry from the line F2 → F1 (the
/// subreflector axis, looking back towards F1), positive turning it towards the paraboloid axis,
/// which lies on its −y side as F2 sees it: (cos(THO + tilt), −sin(THO + tilt), 0), at
/// THO + tilt from +x. (The Mizuguchi tilt is positive in this sense: figures.h.)
Vec3 feed_axis(const Reflectors& r, double tilt);

/// The direction at angle theta from `axis` (a unit vector in the plane of symmetry) and azimuth
/// phi about it: cos θ·axis + sin θ·(cos φ·u + sin φ·z), u = z × axis the in-plane unit vector at
/// right angles to the axis (on the side of +y, the offset's, for an axis within 90° of +x).
Vec3 cone_direction(const Vec3& axis, double theta, double phi);

/// The co-polar field of a Huygens source polarised along p (a unit vector at right angles to
/// the feed axis a) in the direction d, in Ludwig's third definition: p turned, about a × d, by
/// the angle from a to d, p − (d·p)/(1 + d·a)·(d + a). A unit vector at right angles to d.
Vec3 ludwig3_copolar(const Vec3& a, const Vec3& p, const Vec3& d);

/// One ray from F2 through both reflectors. Not a number where it did not get that far.
struct TracedRay3 {
  bool complete = false;   // met the subreflector sheet, then the paraboloid, going forward
  Vec3 sr_point;           // on the subreflector
  Vec3 mr_point;           // on the main reflector
  Vec3 out;                // unit direction leaving the main reflector (+x, to rounding)
  Vec3 field;              // the field vector in the aperture (a unit vector at right angles to out)
  Vec3 field2;             // the same for the second field vector, when one was given
  double r2 = std::numeric_limits<double>::quiet_NaN();  // F2 to the subreflector point
  double r1 = std::numeric_limits<double>::quiet_NaN();  // F1 to the subreflector point
  double rp = std::numeric_limits<double>::quiet_NaN();  // F1 to the main reflector point
};

/// Traces the ray leaving F2 along the unit direction d with the field vector e (at right angles
/// to d), and a second field vector e2 with it (two polarisations at the price of one ray). The
/// subreflector and the main reflector are the whole sheets: the rims are the caller's business.
TracedRay3 trace_ray(const Reflectors& r, const Vec3& d, const Vec3& e, const Vec3& e2 = {});

/// The rest of a trace once the ray along d from F2 has met a subreflector at t.sr_point, where
/// the surface's normal is n1 (of any length): the ray and the field vectors e, e2 reflected
/// there, carried to the paraboloid of focal length F about F1 and reflected again. Fills t's
/// main reflector's members and sets t.complete when the paraboloid is met ahead. Both tracers,
/// trace_ray and trace_conic_ray, end so.
void trace_from_subreflector(TracedRay3& t, double F, const Vec3& d, const Vec3& e, const Vec3& e2,
                             const Vec3& n1);

/// The aperture area per unit solid angle of the feed, dA/dΩ, along a complete ray: the power in a
/// thin tube of rays is conserved, and at a mirror the tube's cross-section just before and just
/// after the reflection is the same (the footprint on the surface, projected at equal angles of
/// incidence and reflection). Before the subreflector the tube is that of a spherical wave from
/// F2, r2²·dΩ; after it, of a spherical wave from F1 (the focal property of the hyperboloid),
/// r1²·dΩ₁; at the main reflector r_p²·dΩ₁, and after it the collimated tube keeps that
/// cross-section, which is its area dA in the aperture plane. So dA/dΩ = (r_p·r2/r1)².
inline double aperture_per_solid_angle(const TracedRay3& t) {
  const double k = t.rp * t.r2 / t.r1;
  return k * k;
}

}  // namespace ombrelta::antenna

// Rays through a design of any family (geometry/family.h) by geometrical optics, in three
// dimensions: the feed at F2, the subreflector a hyperboloid's sheet around F1 or an ellipsoid,
// the paraboloid after it. The frame is antenna/reflectors.h's; the subreflector axis is any
// direction s in the plane of symmetry, and the feed may look along any axis.
//
// Every meeting is found in closed form from the definition of the surface (its foci and its
// constant sum or difference of distances), every reflection by the mirror law at the gradient of
// that definition, direction and field alike (reflectors.cc). Nothing here uses the families'
// relations, their focal maps or the Mizuguchi condition, so the solver's designs can be checked
// against it.
#pragma once

#include "antenna/reflectors.h"
#include "geometry/family.h"
#include "geometry/vec3.h"

namespace ombrelta::antenna {

/// The reflectors of a design of any family.
struct ConicReflectors {
  double F = 0;            // focal length of the paraboloid
  double C = 0;            // half the distance F1 F2
  double A = 0;            // semi-transverse (hyperboloid) or semi-major (ellipsoid) axis
  bool ellipsoid = false;  // |P − F1| + |P − F2| = 2·A; else |P − F2| − |P − F1| = 2·A
  Vec3 s;                  // unit subreflector axis, from F1 towards F2
  Vec3 F2;                 // 2·C·s
};

/// The reflectors of the paraboloid F and the conic with eccentricity e, half interfocal distance
/// C and axis at alpha from −x (towards +y): what a design is made of, with no design relation.
ConicReflectors conic_reflectors(double F, double alpha, double e, double C);

/// The reflectors of a family design (F, ALPHA, ECC and C are read).
ConicReflectors conic_reflectors(const FamilyDesign& d);

/// The feed axis of a family design at F2, a unit vector: the line F2 → F1 is u(α + π) =
/// (cos α, −sin α, 0), and β turns it in α's sense, so u(α + π + β) = (cos(α + β), −sin(α + β), 0).
Vec3 family_feed_axis(const FamilyDesign& d);

/// Traces the ray leaving F2 along the unit direction d with field vectors e and e2 (at right
/// angles to d): the conic first (the sheet around F1, or the ellipsoid's point ahead), then the
/// paraboloid. `complete` false, and the rest not a number, where it meets neither.
TracedRay3 trace_conic_ray(const ConicReflectors& r, const Vec3& d, const Vec3& e, const Vec3& e2 = {});

/// The geometrical-optics cross-polar peak of a Huygens feed over its cone.
struct ConeCrossPolar {
  bool complete = false;  // every ray reached the aperture
  double peak = 0;        // max |E·cross|/|E·co| over the cone, the larger of the two polarisations,
                          // against the axis ray's aperture field
};

/// The feed along `axis` (a unit vector in the plane of symmetry) over its cone of half angle
/// `half_angle`: `rings` circles θ = half_angle·i/rings and `spokes` azimuths each, the rim's best
/// azimuth refined by golden section to 1e-9 rad (the peak of a conformal map's turn lies on the
/// rim: the turn −2·arg(1 + g·ζ) grows with |ζ|).
ConeCrossPolar cone_cross_polar(const ConicReflectors& r, const Vec3& axis, double half_angle, int rings = 6,
                                int spokes = 48);

}  // namespace ombrelta::antenna

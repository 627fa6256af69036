// The 3-D view of a design: both reflectors, the feed point, F1, the central ray, the outgoing beam
// and, when one is given, the feed horn, drawn to scale as a standalone SVG document.
//
// Projection. Orthographic (parallel), so that the picture is to scale: every length parallel
// to the picture plane is drawn at the one scale of the scale bar, and every other one shorter.
// The eye looks at the antenna from the direction, in the frame of mesh/frame.h (z the outgoing
// beam, y towards the offset, x = y × z),
//   eye = (−cos E·cos A, sin E, cos E·sin A),   A = 50° (azimuth), E = 12° (elevation):
// from the −x side of the plane of symmetry, turned A towards the beam (slightly in front, so
// that the concave face of the main reflector shows) and raised E towards the offset (above).
// The picture's axes are
//   right = (0, 1, 0) × eye / |…| = (sin A, 0, cos A)      (the beam runs to the right)
//   up    = eye × right          = (sin E·cos A, cos E, −sin E·sin A)   (the offset upwards)
// ((0, 1, 0) × eye = (eye_z, 0, −eye_x) = cos E·(sin A, 0, cos A); eye × right term by term:
// (eye_y·cos A − 0, eye_z·sin A − eye_x·cos A, 0 − eye_y·sin A), with eye_z·sin A − eye_x·cos A
// = cos E·(sin² A + cos² A).) A point p of the frame is drawn at (x0 + s·p·right, y0 − s·p·up)
// pixels, s pixels per length unit: a point nearer the eye along +z is drawn lower, as seen from
// above. The subreflector then shows in front of (to the right of) and below the main reflector's
// beam: the lightly filled tube, edged by the rays of the main reflector's upper and lower edges,
// that the beam fills.
//
// Surfaces. Each reflector is drawn as shaded facets of the mesh parametrisation of mesh/mesh.h
// at a fixed ring count (kViewRings: what the eye needs, not the CAD tolerance), far to near by
// the depth p·eye of their centres (painter's order), then its iso-lines over them (every second
// ring and the six radial lines at the azimuths 0°, 60°, …, thin) and its rim (dark). The two
// reflectors stand apart (the subreflector outside the beam), so each is drawn whole, the farther
// one first. The iso-lines and the rim go over the reflector's own facets: right while the eye
// sees one face of it whole, as on the worked design; a dish so deep that part of it hides
// another would show them through. A facet's shade follows the cosine between its normal and a
// light over the eye's shoulder; the side facing the feed (the concave face of the main
// reflector, the convex one of the subreflector) is lighter than the back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/shared_numbers.h"
#include "geometry/family.h"
#include "geometry/forward.h"
#include "mesh/frame.h"

namespace ombrelta::engine {

/// The viewing angles (degrees) and the ring count of the drawn meshes.
inline constexpr double kViewAzimuthDegrees = 50;
inline constexpr double kViewElevationDegrees = 12;
inline constexpr int kViewRings = 10;

/// Where the view puts the frame's points on the page.
struct View3d {
  Vec3 eye;     // unit vector from the antenna towards the eye
  Vec3 right;   // unit vector of the picture's x (pixels to the right)
  Vec3 up;      // unit vector of the picture's upward direction (pixels decrease)
  double scale = 1;  // pixels per length unit
  double x0 = 0;     // the page position of the frame's origin
  double y0 = 0;

  /// The page position of a point of the frame, in pixels, y downwards.
  Px at(const Vec3& p) const;
  /// The depth of a point, larger nearer the eye.
  double depth(const Vec3& p) const;
};

/// The view of design `d` (with a feed horn of that diameter, when one is given) as view_3d_svg
/// lays it out; nothing for a design that cannot be meshed (mesh_design_fault).
std::optional<View3d> view_3d_layout(const DoubleDesign& d, std::optional<double> horn_diameter = {});

/// The whole SVG document of the 3-D view of design `d`, lengths named `unit` (empty: none) in
/// the scale bar, `title` its first line; empty for a design that cannot be meshed, or drawn (a
/// number of its page not finite, svg::kNotFinite). The marks carry ids: "F1", "F2" (circles),
/// "main-rim", "sub-rim" (polylines), "central-ray", "scale-bar" (a line of s·L pixels) and
/// "scale-label" (L and the unit). With `horn_diameter`, the feed horn: "horn", the disc of that
/// diameter centred at F2 across the feed axis (a polygon of its rim, closed, drawn over the
/// reflectors, under the central ray), and "horn-blocking", in red over it, the part of the disc
/// inside the beam's cylinder x² + y² ≤ (DM/2)² (absent when none is).
std::string view_3d_svg(const DoubleDesign& d, std::string_view unit, std::string_view title,
                        std::optional<double> horn_diameter = {});

/// The same for a design of any family (geometry/family.h), the front end's entry point: the
/// meshes of mesh/mesh.h's FamilyDesign overloads (the ellipsoid, the rim the tilted feed cone
/// cuts), the central ray along the feed axis as the conic tracer takes it, the horn across the
/// tilted feed axis, and besides: "feed-axis" (dashed, from F2 through the subreflector and a
/// fifth on) and "feed-cone" (the cone's edges in the plane of symmetry, from the subreflector's
/// rim to F2 and back). The title, which should name the family, is the caller's. Empty for a
/// design that mesh_design_fault refuses.
std::string view_3d_svg(const FamilyDesign& d, std::string_view unit, std::string_view title,
                        std::optional<double> horn_diameter = {});
std::optional<View3d> view_3d_layout(const FamilyDesign& d, std::optional<double> horn_diameter = {});

}  // namespace ombrelta::engine

// The mechanical frame of every three-dimensional output: the meshes, their files and the points a
// script needs to place them. One right-handed Cartesian frame, lengths in the design's one unit:
//
//   - z along the paraboloid's axis, in the direction the beam leaves the antenna;
//   - y in the plane of symmetry, across the axis, towards the main reflector's offset;
//   - x = y × z, across the plane of symmetry;
//   - origin on the axis of the main reflector's rim cylinder (the cylinder of diameter DM whose
//     axis runs parallel to the paraboloid's, XCEN from it), in the plane through the
//     paraboloid's vertex perpendicular to its axis (the vertex plane).
//
// So the paraboloid's vertex is (0, −XCEN, 0), its focus F1 is (0, −XCEN, F), its surface is
//   z = (x² + (y + XCEN)²) / (4·F),
// and the main reflector is the part of it over the disc x² + y² ≤ (DM/2)². The plane of symmetry
// is x = 0. A point (x2, y2) of the ray tracer's plane coordinates (geometry/raytrace.h: origin F1,
// x2 along the axis towards the aperture, y2 towards the offset) is (0, y2 − XCEN, x2 + F) here.
//
// XCEN is taken as F, THO and THS give it, F·(tan((THO − THS)/2) + tan((THO + THS)/2)) (the
// mid-point of the edges seen from F1 at THO ∓ THS, each 2·F·tan(ψ/2) from the axis), in double,
// so that the main reflector's rim is centred on the origin to rounding whatever precision the
// design's own XCEN was computed in.
//
// Worked example: F 1, THO 45°, THS 35.2368°, THE 15° (DM 1.5144, C 0.2574, XCEN 0.9280) has F1 at
// (0, −0.9280, 1), F2 at (0, −0.5640, 0.6360), feed_axis (0, −0.7071, 0.7071) and the aperture
// centre at (0, 0, 0.7100).
#pragma once

#include <string>
#include <string_view>

#include "geometry/family.h"
#include "geometry/forward.h"
#include "geometry/raytrace.h"
#include "geometry/vec3.h"

namespace ombrelta {


/// The frame in words, for the files and the JSON that carry it.
inline constexpr std::string_view kFrameOrigin =
    "origin on the axis of the main reflector's rim cylinder, in the plane through the paraboloid's "
    "vertex perpendicular to its axis; z along the paraboloid axis in the direction of the outgoing "
    "beam; y in the plane of symmetry, towards the main reflector's offset; x = y cross z";

/// What `unit` says when no unit was named: the design's lengths are in whatever unit they were given in.
inline constexpr std::string_view kUnnamedUnit = "the design's length unit";

/// The frame of a design, and the points and directions a script needs to place its meshes.
struct Frame3d {
  std::string_view origin = kFrameOrigin;  // the frame in words
  std::string unit;                        // the unit of every length (kUnnamedUnit if none named)
  Vec3 F1;               // the paraboloid's focus, the conic's focus nearer the main reflector
  Vec3 F2;               // the feed point, the subreflector conic's other focus
  Vec3 axis;             // unit vector along the paraboloid axis, the outgoing beam: (0, 0, 1)
  Vec3 feed_axis;        // unit vector from F2 towards the subreflector (towards F1)
  Vec3 aperture_centre;  // centre of the aperture disc, in the aperture plane: the plane
                         // perpendicular to the axis through the main reflector's foremost rim
                         // point (its upper edge), beyond which no part of it lies
};

/// The frame of design `d` (F, THO, THS and C are used), with `unit` the name of its length unit
/// (empty: kUnnamedUnit).
Frame3d frame_3d(const DoubleDesign& d, std::string_view unit = {});

/// The centre of the main reflector's rim from the paraboloid axis, as the frame takes it.
double rim_centre(const DoubleDesign& d);

/// A point of the ray tracer's plane of symmetry in the frame.
Vec3 plane_to_frame(const DoubleDesign& d, Vec2 p);

/// The same three for a design of any family (geometry/family.h, whose plane coordinates are the
/// tracer's): F2 stands 2·C from F1 along the subreflector axis at ALPHA from −z towards +y, and
/// the feed axis is the family's, turned by BETA from the line F2 → F1: (0, −sin(ALPHA + BETA),
/// cos(ALPHA + BETA)). Of a classical Cassegrain (ALPHA = THO, BETA = 0) it is the frame above, to
/// the bit when ALPHA is THO. The JSON's `geometry.frame_3d` of a family design.
Frame3d frame_3d(const FamilyDesign& d, std::string_view unit = {});
double rim_centre(const FamilyDesign& d);
Vec3 plane_to_frame(const FamilyDesign& d, Vec2 p);

}  // namespace ombrelta

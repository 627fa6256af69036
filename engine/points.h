// The geometry of a design for other tools: points along the main reflector's and the
// subreflector's sections in the plane of symmetry, as CSV, and the key points and axes of the
// antenna, for the JSON output. Both come from the ray tracer's surfaces (geometry/raytrace.h),
// the same that --check and the pictures use.
//
// Coordinates: origin at F1, the paraboloid's focus; x along the paraboloid axis, from its vertex
// (at x = −F) towards the aperture; y across it, towards the main reflector's offset; lengths in
// the design's unit. Each coordinate and number is written to the precision of the design itself:
// the shortest decimal of the double for the complete solver's design in double, so that the
// geometry gives back the design's quantities to rounding; of the float nearest it for the
// dialogue's float record.
#pragma once

#include <string>
#include <string_view>

#include "engine/request.h"
#include "engine/study.h"
#include "geometry/family.h"
#include "geometry/raytrace.h"

namespace ombrelta::engine {

/// What the coordinates are, in one line, for the output that carries them.
inline constexpr std::string_view kFrame =
    "plane of symmetry; origin at F1, the paraboloid's focus; x along the paraboloid axis from its vertex "
    "towards the aperture; y across it, towards the main reflector's offset";

/// The CSV of the sections: "surface,point,x,y,length_unit" (the unit the same in every row,
/// empty without --unit; the column names never change with it), then the main reflector's points
/// (surface "main_reflector") from its lower edge, at THO − THS, to its upper edge, then the
/// subreflector's ("subreflector") from the edge that feeds the lower one to the other; points
/// numbered from 1 on each. `note` is set to what could not be written and why, else cleared.
std::string section_points(const Request& r, const Design& d, std::string& note);

/// Appends the JSON object of a design's geometry: the frame, F1, F2, the paraboloid (focal
/// length, vertex, axis direction), the hyperboloid (a, c, eccentricity, vertex, axis direction),
/// the angle between the axes in degrees, the main reflector's and the subreflector's edges, and
/// why the design could not be traced (null when it could). A point or a number that the design
/// does not give is null.
void append_geometry_json(std::string& out, const DesignGeometry& g, const TracedGeometry& t,
                          std::string_view frame_3d = {});

/// The same for a design in double and its trace (trace_design of the same design): with
/// `exact`, every number the shortest decimal of its double; else of the float nearest it.
void append_geometry_json(std::string& out, const DoubleDesign& g, const TracedGeometry& t,
                          std::string_view frame_3d, bool exact);

/// The same for design `d` of a run, its lengths named `unit` (empty: none), with its mechanical
/// frame in three dimensions as the object's last member, "frame_3d" (frame_3d_json of
/// cli/mesh_output.h, from the design in double): the frame the --stl, --obj and --rims files are in.
void append_geometry_json(std::string& out, const Design& d, std::string_view unit);

// A design of any family (geometry/family.h), in the same frame, from engine/family_plane.h: the
// same rows and members, each number the shortest decimal that reads back to the same double
// (the family's designs are made in double).

/// The CSV of the sections of a family design, the rows as section_points gives them; `note` is
/// set when the feed's rays could not all be traced, else cleared.
std::string section_points(const Request& r, const FamilyDesign& d, std::string& note);

/// The JSON object of a family design's geometry: the members of the classical one above, the
/// subreflector's conic under "hyperboloid" (Cassegrain families) or "ellipsoid" (Gregorian), with
/// a, c, eccentricity, vertex (the one nearer F1) and axis (F1 → F2); "axis_angle" |ALPHA|; then
/// "feed_axis", the unit direction of the feed's axis at F2, and "frame_3d" (frame_3d_json of a
/// family design).
void append_geometry_json(std::string& out, const FamilyDesign& d, std::string_view unit);

/// The JSON object `geometry.frame_3d` of design `d` (mesh/frame.h), on one line:
///   {"origin":"…","unit":"mm","F1":[x,y,z],"F2":[…],"axis":[0,0,1],"feed_axis":[…],
///    "aperture_centre":[…]}
/// `unit` null when no unit is named; each number the shortest decimal that reads back to the same
/// double, null when it is not finite.
std::string frame_3d_json(const DoubleDesign& d, std::string_view unit);
/// The same for a design of any family (frame_3d of mesh/frame.h): its tilted feed axis.
std::string frame_3d_json(const FamilyDesign& d, std::string_view unit);

}  // namespace ombrelta::engine

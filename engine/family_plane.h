// A design of any family (geometry/family.h) in its plane of symmetry, for the pictures, the
// --points CSV and the JSON's geometry: the foci, the axes, the reflectors' edges and sections,
// and the feed's central and edge rays, traced by the project's tracer of either conic
// (antenna/conic_trace.h) from F2 through the subreflector (and, in a Gregorian, through F1,
// where they cross) to the main reflector and on to the aperture plane.
//
// Coordinates: the tracer's plane (engine/points.h's kFrame): origin at F1, x along the paraboloid
// axis from its vertex towards the aperture, y towards the main reflector's offset.
//
// The edge rays are the feed's rays at ±Te about the feed axis in the plane; the lower one is the
// one that reaches the main reflector's lower edge (at THO − THS from F1): in a Cassegrain the
// ray turned clockwise from the feed axis (the hyperboloid keeps the side of the axis, the map
// from the feed's angle to F1's decreasing: geometry/family.h's a < 0), in a Gregorian the other
// (the crossing at F1 turns it over). It is told here from where the traced ray lands, not
// assumed.
//
// The margin h is drawn where the family's closure measures it (complete/families.h): from the
// ray leaving the lower main reflector edge (y = 2·F·tan((THO − THS)/2), parallel to x) down to the
// highest subreflector edge in the Cassegrain families and the compensated Gregorian, to F2 in the
// classical Gregorian.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "geometry/family.h"
#include "geometry/raytrace.h"

namespace ombrelta::engine {

struct FamilyPlane {
  bool traced = false;  // the three rays reached the aperture plane
  Vec2 F1;              // the origin
  Vec2 F2;              // 2·C·u(ALPHA), u(φ) = (−cos φ, sin φ)
  Vec2 mr_vertex;       // (−F, 0)
  Vec2 sr_vertex;       // the conic's vertex nearer F1: C − A towards F2 (hyperboloid), A − C beyond F1
                        // from F2 (ellipsoid)
  Vec2 mr_axis;         // (−1, 0)
  Vec2 sr_axis;         // unit, F1 → F2
  Vec2 feed_axis;       // unit, the feed's axis at F2
  Vec2 mr_lower;        // the main reflector's edges, at THO ∓ THS from F1
  Vec2 mr_upper;
  Vec2 sr_lower;        // the subreflector's edges: the points of the rays to mr_lower and mr_upper
  Vec2 sr_upper;
  Vec2 mr_on_axis;      // the paraboloid on the subreflector axis beyond F2: the far end of Lm
  double aperture_x = 0;  // the plane through the foremost main reflector edge
  std::array<TracedRay, 3> rays{};  // kCentralRay (along the feed axis), kLowerRay, kUpperRay
  Vec2 margin_from;     // the margin h: the point it is measured from (a subreflector edge or F2)
  Vec2 margin_to;       // and the point of the lower edge's ray above or below it
  std::string_view margin_of;  // "the subreflector's highest edge" or "F2"
  std::vector<Vec2> main_reflector;  // lower edge to upper edge, evenly in the angle at F1
  std::vector<Vec2> subreflector;    // from the edge that feeds the lower one, evenly in the feed's angle
  std::vector<Vec2> to_vertex;       // the paraboloid on from the edge nearer its axis to the vertex,
                                     // and past it to mr_on_axis when ALPHA < 0; empty when the
                                     // vertex lies between the edges
};

/// The plane of design `d`, each section `points` long (2 at least).
FamilyPlane family_plane(const FamilyDesign& d, int points = kSectionPoints);

}  // namespace ombrelta::engine

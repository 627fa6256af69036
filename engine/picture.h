// Pictures of ombrelta-design: one design's cross-section in the plane of symmetry, drawn to
// scale from the tracer's own surfaces and rays, and the plots of a sweep (plot.h).
//
// The cross-section shows the main reflector between its edges and its paraboloid on to the
// vertex, the subreflector between its edges, both axes, F1 and F2, the feed's central and edge
// rays out past the aperture plane (and past everything else drawn), the aperture span DM beyond
// their ends, the dimensions F (vertex to F1, under the drawing), Ds (beside the subreflector's
// chord, away from the feed) and Lm (beside the subreflector axis, from F2 to the main
// reflector), the angles To and THS at F1 (THS at the radius where its arc shows clear of the
// lines near F1) and Te at F2, the beam clearance where it is smallest (red when negative; one
// within rounding of zero, of a subreflector not in the beam, is drawn and tabled as 0), a legend
// of the design and a scale bar. Labels go where they overlap no other text and cross no line
// wherever the placer finds such a place, which it does on the sweeps of every set of four values
// tested (drawing/labels.h); the legend's heading wraps, its rows share one size at which each name
// stands clear of its value, and the title is set small enough to fit. A design that cannot be
// traced gives what can be drawn and a note of what is missing and why; a design that fails a
// check says so, from its root cause (engine/check.h).
//
// Marks that a reader or a test can find by id: F1, F2, paraboloid-vertex, mr-lower-edge,
// mr-upper-edge, sr-lower-edge, sr-upper-edge (circles at the points), frame (the drawing's
// box), to-vertex (the dashed paraboloid), aperture (the dotted aperture plane between the edge
// rays), dimension-DM, dimension-F, dimension-Ds, dimension-Lm (the dimension lines, end to end),
// arc-To, arc-THS, arc-Te (polylines from the first leg of the angle to the second), scale-bar (a
// line) and scale-label (its length, a number and the unit). With --horn, the feed horn: horn (its
// section, a segment of its diameter centred at F2 across the feed axis, to scale) and
// horn-blocking (the part of it inside the main reflector's beam, in red; absent when none is).
// The notes add the antenna figures' warnings (engine/performance.h).
#pragma once

#include <string>

#include "engine/request.h"
#include "engine/study.h"
#include "geometry/family.h"

namespace ombrelta::engine {

/// The cross-section of design `d` of the request as a standalone SVG document; empty for a design
/// that cannot be drawn, a number of its page not being finite (svg::kNotFinite).
std::string design_picture(const Request& r, const Design& d);

/// The cross-section of `f`, a design of any family (geometry/family.h), of the request (its four
/// prescribed parameters, unit and horn) and of `d`, the run's design it belongs to (its solution
/// and solutions are read; its record is not): the front end's entry point for a family design.
/// Drawn from engine/family_plane.h in double, as the classical picture is but for:
///   - the title and the legend's heading name the family ("Compensated Gregorian antenna, …");
///   - the subreflector is the family's conic, a Gregorian's ellipsoid beyond F1 with the rays
///     crossing there, its axis drawn from F2 through F1 to its vertex;
///   - the feed axis, tilted in a compensated design ("feed-axis", dashed, from F2 through the
///     subreflector), the central ray along it and the edge rays at ±Te about it (the feed's cone
///     in the plane), and Te's arc from it; To's and THS's arcs from the bisector of the main
///     reflector's edge rays (drawn faint in its place), no longer the subreflector axis;
///   - F2 wherever it lies, below the paraboloid axis in a compensated design;
///   - the margin h drawn where the family's closure measures it, from the subreflector's highest
///     edge (or, in the classical Gregorian, F2) to the lower edge's ray, labelled "h …", red
///     when negative;
///   - the legend lists the solved THS, eccentricity, c, a, the tilts ALPHA and BETA, h, XCEN and
///     F2's distance from the beam; the notes say where h is measured, where F2 stands and the
///     horn's place; the checks of --check are not drawn (they are the caller's to add).
/// Empty for a design that cannot be drawn (svg::kNotFinite).
std::string design_picture(const Request& r, const Design& d, const FamilyDesign& f);

}  // namespace ombrelta::engine

// Pictures of ombrelta-design: one design's cross-section in the plane of symmetry, drawn to
// scale from the tracer's own surfaces and rays, and the plots of a sweep (plot.h).
//
// The cross-section shows the main reflector between its edges and its paraboloid on to the
// vertex, the subreflector between its edges, both axes, F1 and F2, the feed's central and edge
// rays out past the aperture plane, the aperture span DM, the beam clearance where it is
// smallest (red when negative), a legend of the design and a scale bar. A design that cannot be
// traced gives what can be drawn and a note of what is missing and why; a design that fails a
// check says so.
//
// Marks that a reader or a test can find by id: F1, F2, paraboloid-vertex, mr-lower-edge,
// mr-upper-edge, sr-lower-edge, sr-upper-edge (circles at the points), aperture (the span DM
// on the aperture plane), scale-bar (a line) and scale-label (its length, a number and the unit).
#pragma once

#include <string>

#include "cli/request.h"
#include "cli/study.h"

namespace ombrelta::cli {

/// The cross-section of design `d` of the request as a standalone SVG document.
std::string design_picture(const Request& r, const Design& d);

}  // namespace ombrelta::cli

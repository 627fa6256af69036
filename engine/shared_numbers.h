// The small numbers that the checks, the figures and the pictures share: the not-a-number of a
// measurement that could not be made, a float of the design record widened to double, whether a
// traced point is there, and a point of a picture in pixels.
#pragma once

#include <cmath>
#include <limits>
#include <utility>

#include "drawing/labels.h"
#include "drawing/svg.h"
#include "geometry/raytrace.h"

namespace ombrelta::engine {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A float of the design record as a double (exact).
constexpr double dbl(float v) { return static_cast<double>(v); }

/// Whether both coordinates of a point are finite: the trace reached it.
inline bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

/// Whether a length is zero but for rounding beside designs of size `size` (their largest DM or
/// F): within kTraceLength of that size of zero, the tolerance of the traced checks, which float
/// precision leaves a sound design. The plots draw such a length as 0 and the table writes 0.
inline bool zero_but_for_rounding(double length, double size) {
  return size > 0 && std::fabs(length) <= kTraceLength * size;
}

// The drawing library's names, as the pictures use them.
using drawing::Box;
using drawing::Labels;
using drawing::Px;
using drawing::text_box;
namespace svg = drawing::svg;

}  // namespace ombrelta::engine

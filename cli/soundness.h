// Whether a design is a sound antenna, in an engineer's words: the conditions of the physical
// domain (geometry/forward.h) that a design fails, each said with the values that fail it, the
// root cause first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/design.h"
#include "geometry/forward.h"

namespace ombrelta::cli {

/// One line per failed condition, in the order of Physical, so the first is the root cause:
/// "Te 17° is not below THS 16.13°: a Cassegrain subreflector needs Te < THS". Lengths carry
/// `unit` (may be empty). Empty for a physical design. A condition that compares a quantity that
/// is not finite gets no line of its own: the line of kFinite says it (left out, with
/// `finite_line` false, for a caller that names those quantities itself).
std::vector<std::string> unsound_reasons(const DoubleDesign& d, std::string_view unit, bool finite_line = true);

/// The same for a float record (the dialogue's solvers).
std::vector<std::string> unsound_reasons(const DesignGeometry& g, std::string_view unit, bool finite_line = true);

}  // namespace ombrelta::cli

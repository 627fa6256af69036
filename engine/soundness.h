// Whether a design is a sound antenna, in an engineer's words: the conditions of the physical
// domain (geometry/forward.h) that a design fails, each said with the values that fail it, the
// root cause first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/design.h"
#include "geometry/forward.h"

namespace ombrelta::engine {

/// One line per failed condition, in the order of Physical, so the first is the root cause:
/// "Te 17° is not below THS 16.13°: a Cassegrain subreflector needs Te < THS". Lengths carry
/// `unit` (may be empty). Empty for a physical design. A condition that compares a quantity that
/// is not finite gets no line of its own: the line of kFinite says it (left out, with
/// `finite_line` false, for a caller that names those quantities itself).
std::vector<std::string> unsound_reasons(const DoubleDesign& d, std::string_view unit, bool finite_line = true);

/// The same for a float record (the dialogue's solvers).
std::vector<std::string> unsound_reasons(const DesignGeometry& g, std::string_view unit, bool finite_line = true);

/// How far a design of the dialogue's float solver of `option` (1 to 5) stands from the design
/// its four prescribed values close in double (complete/solve_any.h, no margin; of several, the
/// one nearest in THS), when that exceeds what its searches allow: a solved angle (THS, To, Te)
/// more than kTraceSearched rad off, or a clearance more than kTraceSearched·F off zero. In words
/// ("the float search stopped short of the design its relations close: To 45.08° where they give
/// 45°, CLR 0.0093 where they give 0"); empty when it does not, or when the values close no design.
std::string search_shortfall(const DesignGeometry& g, int option, std::string_view unit);

}  // namespace ombrelta::engine

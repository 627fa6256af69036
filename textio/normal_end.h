// Whether the normal end of a run writes the stop line " Stop - Program terminated." to the
// console: the primary build does, the secondary build ends without it. In both the report file
// is closed and the exit status is 0.
#pragma once

#include "textio/variant.h"

namespace ombrelta {

/// Whether this build writes the stop line at the normal end.
inline constexpr bool kStopLineAtNormalEnd = !kSecondaryVariant;

}  // namespace ombrelta

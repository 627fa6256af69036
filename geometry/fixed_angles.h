// The fixed angles of the solvers' searches: the ends of their preset intervals, the half-width
// of a bracket found by a scan, and the offsets of the searches that start from an earlier root.
// Each is a whole or half multiple of DTR, formed in the evaluation type and stored as a float
// once, so every solver uses the very same bits for the same angle.
#pragma once

#include "geometry/arith.h"
#include "geometry/design.h"

namespace ombrelta {

/// Half a degree: option 2 keeps its second search this far below the limit angle THS0.
inline constexpr float kHalfDegree = narrow(wide(DTR) / Wide{2});
/// One degree: the half-width of the bracket around a scan's sign change (options 1 and 5).
inline constexpr float kOneDegree = DTR;
/// Two degrees: the length of option 5's third interval, below its limit angle.
inline constexpr float kTwoDegrees = narrow(Wide{2} * wide(DTR));
/// 5° and 45°: option 5's first interval and its scan range.
inline constexpr float kFiveDegrees = narrow(Wide{5} * wide(DTR));
inline constexpr float kFortyFiveDegrees = narrow(Wide{45} * wide(DTR));
/// 10°: the lower end of the preset intervals of options 1 to 4.
inline constexpr float kTenDegrees = narrow(Wide{10} * wide(DTR));
/// 50°: the upper end of option 2's first interval.
inline constexpr float kFiftyDegrees = narrow(Wide{50} * wide(DTR));
/// 80°: the upper end of the preset intervals of options 1, 3 and 4.
inline constexpr float kEightyDegrees = narrow(Wide{80} * wide(DTR));

}  // namespace ombrelta

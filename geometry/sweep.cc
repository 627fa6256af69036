#include "geometry/sweep.h"

#include <cmath>
#include <limits>

#include "geometry/arith.h"
#include "geometry/design.h"

namespace ombrelta {

std::int32_t sweep_rows(float start, float stop, float step) {
  // The float nearest 1.4 (1.39999997615814…), not 1: the series may end up to 0.4 step beyond
  // the stop. Its being just below 1.4 decides a count that lands on a whole number.
  constexpr float kRowAllowance = 1.4f;
  const Wide count = std::trunc((wide(stop) - wide(start)) / wide(step) + wide(kRowAllowance));
  // −2^31 and 2^31 are exact in every evaluation type; the largest 32-bit integer may not be.
  constexpr Wide kLow = static_cast<Wide>(std::numeric_limits<std::int32_t>::min());
  if (!(count >= kLow && count < -kLow)) return 0;  // not a number included
  return count < Wide{1} ? 0 : static_cast<std::int32_t>(count);
}

float sweep_value(std::int64_t i, float start, float step, bool angle) {
  Wide value = static_cast<Wide>(i - 1) * wide(step) + wide(start);
  if (angle) value = value * wide(DTR);
  return narrow(value);
}

}  // namespace ombrelta

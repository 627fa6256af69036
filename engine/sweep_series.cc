#include "engine/sweep_series.h"

#include <cmath>
#include <limits>

#include "geometry/arith.h"
#include "geometry/design.h"
#include "geometry/sweep.h"

namespace ombrelta::engine {

SweepSeries sweep_series(float start, float stop, float step, bool angle) {
  SweepSeries s;
  // The count as geometry/sweep.cc forms it, in the evaluation type, without its 32-bit limit.
  constexpr float kRowAllowance = 1.4f;
  const Wide count = std::trunc((wide(stop) - wide(start)) / wide(step) + wide(kRowAllowance));
  if (!(count >= Wide{1})) return s;  // a reversed range, or not a number: no row
  s.count = static_cast<double>(count);
  const auto value = [&](std::int64_t i) { return sweep_value(i, start, step, angle); };
  if (count >= Wide{2} && value(1) == value(2)) {
    s.fault = SweepFault::kStepTooSmall;
    s.stalls_at = static_cast<double>(start);
    return s;
  }
  if (s.count > static_cast<double>(kMaxRows)) {
    s.fault = SweepFault::kTooManyRows;
    return s;
  }
  const auto rows = static_cast<std::int64_t>(count);
  // The last value as sweep_value forms it, before it is stored: beyond the largest float, the
  // store would be undefined.
  const Wide last = static_cast<Wide>(rows - 1) * wide(step) + wide(start);
  const Wide stored = angle ? last * wide(DTR) : last;
  // As typed, for a message and the domain of the values, in double whatever the evaluation type.
  s.last = static_cast<double>(rows - 1) * static_cast<double>(step) + static_cast<double>(start);
  if (!(std::fabs(stored) <= static_cast<Wide>(std::numeric_limits<float>::max()))) {
    s.fault = SweepFault::kBeyondFloat;
    return s;
  }
  if (rows >= 2 && value(rows - 1) == value(rows)) {
    s.fault = SweepFault::kStepTooSmall;
    s.stalls_at = static_cast<double>(static_cast<Wide>(rows - 2) * wide(step) + wide(start));
  }
  return s;
}

}  // namespace ombrelta::engine

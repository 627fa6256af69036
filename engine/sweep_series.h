// What a --sweep's start, stop and step give before any design is solved: its row count, counted
// beyond the 32 bits the dialogue's count has, and whether the series is one a run can make.
// The rows are the dialogue's (geometry/sweep.h): (stop − start)/step + 1.4, truncated, values
// (i − 1)·step + start, times DTR for an angle, stored once as a float.
#pragma once

#include <cstdint>

namespace ombrelta::engine {

/// The most rows a run makes, a sweep's or a grid's (the product of its two sweeps, counted in
/// 64 bits): at a microsecond a design, a quarter of an hour.
inline constexpr std::int64_t kMaxRows = 1'000'000'000;

enum class SweepFault {
  kNone,
  kStepTooSmall,  // two neighbouring values are the same float: the step does not move the value
  kTooManyRows,   // more than kMaxRows rows
  kBeyondFloat,   // the last value, as stored, lies beyond the largest float
};

struct SweepSeries {
  double count = 0;       // the rows, before any limit (0 when the stop lies behind the start)
  double last = 0;        // the last value as typed (degrees for an angle), unrounded
  double stalls_at = 0;   // for kStepTooSmall: the value, as typed, that the step does not move
  SweepFault fault = SweepFault::kNone;
};

/// The series of a sweep from `start` by `step` (not zero) while the value lies up to 0.4 step
/// beyond `stop`. The step is tried at both ends of the series, where its values are largest and
/// a float's steps the coarsest; the row count is tried before the last value is formed.
SweepSeries sweep_series(float start, float stop, float step, bool angle);

}  // namespace ombrelta::engine

// A parameter sweep's series: how many rows a start, stop and step give, and each row's value.
//
// The count is (stop − start)/step + 1.4, truncated: a value of the series up to 0.4 step beyond
// the stop still gets its row. Start 10, stop 20: step 2 gives 6 rows (10 … 20), step 3 gives 4
// (10 13 16 19), step 6 gives 3 (10 16 22), step −2 gives none.
#pragma once

#include <cstdint>

namespace ombrelta {

/// Rows from start to stop by step: 0 when the count is below 1, not a number, or beyond the
/// 32-bit range.
std::int32_t sweep_rows(float start, float stop, float step);

/// The value of row i (from 1): (i − 1)·step + start, times DTR for an angle (start and step in
/// degrees), stored once as a float.
float sweep_value(std::int64_t i, float start, float step, bool angle);

}  // namespace ombrelta

/*
 * Turns a row number into a solved design and splits a run's rows into blocks for the pool. A row
 * number alone fixes the design: its index along each sweep axis is worked out from it, so rows
 * can be solved in any order and on any thread.
 */
#include "cli/study.h"

#include <algorithm>
#include <numeric>

#include "geometry/degrees.h"
#include "geometry/options.h"
#include "geometry/rtflsp.h"
#include "geometry/sweep.h"

namespace ombrelta::cli {

std::int64_t row_count(const Request& r) {
  return std::accumulate(r.sweeps.begin(), r.sweeps.end(), std::int64_t{1},
                         [](std::int64_t rows, const SweepAxis& a) { return rows * a.rows; });
}

// The row counted from 0 is read as a number whose digits are the axis indices, the last axis
// fastest. With axes of 2 and 3 rows, row 5 gives 4 / 3 % 2 + 1 = 2 on the first and 4 / 1 % 3 + 1
// = 2 on the second.
std::int64_t axis_index(const Request& r, std::int64_t row, std::size_t axis) {
  std::int64_t inner = 1;
  for (std::size_t k = axis + 1; k < r.sweeps.size(); ++k) inner *= r.sweeps[k].rows;
  return (row - 1) / inner % r.sweeps[axis].rows + 1;
}

Design solve_row(const Request& r, std::int64_t row) {
  Design d;
  d.row = row;
  for (const Prescription& p : r.fixed) {
    const ParamInfo& param = param_info(p.param);
    d.g.*param.field = param.angle ? radians(p.value) : p.value;
  }
  // Set after the fixed values, so a swept value wins where both name one field.
  for (std::size_t k = 0; k < r.sweeps.size(); ++k) {
    const SweepAxis& a = r.sweeps[k];
    const ParamInfo& param = param_info(a.param);
    d.g.*param.field = sweep_value(axis_index(r, row, k), a.start, a.step, param.angle);
  }
  Warnings& w = d.warnings;
  const Pause record = [&w](std::string_view message) {
    if (message == kNotBracketed) {
      ++w.not_bracketed;
    } else if (message == kTooManyIterations) {
      ++w.too_many_iterations;
    } else {
      if (!w.other.empty()) w.other += "; ";
      w.other += message;
    }
  };
  solve(d.g, r.option, record);
  return d;
}

void run_in_blocks(std::int64_t rows, int jobs, std::int64_t block_rows,
                   const std::function<void(Block&)>& compute, const std::function<void(Block&)>& emit,
                   const std::function<void(int started)>& ready, const StartThread& start) {
  // Rounded up so that a short last block counts: 130 rows in blocks of 64 make 3, the last with
  // rows 129 and 130.
  const std::int64_t blocks = (rows + block_rows - 1) / block_rows;
  const auto fill = [&](std::int64_t b) {
    Block block;
    block.first = b * block_rows + 1;
    block.count = std::min(block_rows, rows - b * block_rows);
    compute(block);
    return block;
  };
  OrderedPool<Block> pool(blocks, jobs, kBlockWindow, fill, start);
  if (ready) ready(pool.started());
  pool.run(emit);
}

}  // namespace ombrelta::cli

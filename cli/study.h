// The designs of one run: a single design, a sweep's rows or a grid's, each solved on its own with
// the root finder's pauses recorded as warnings (nothing is read, nothing is run), and the way the
// rows are spread over threads and handed back in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/request.h"
#include "geometry/design.h"

namespace ombrelta::cli {

/// What the root finder showed during one solve, where the dialogue would have paused.
struct Warnings {
  int not_bracketed = 0;        // "root must be bracketed in rtflsp"
  int too_many_iterations = 0;  // "rtflsp exceed maximum iterations"
  std::string other;            // any other message, as shown

  bool any() const { return not_bracketed > 0 || too_many_iterations > 0 || !other.empty(); }
};

/// One solved design.
struct Design {
  std::int64_t row = 1;  // from 1, in the order the rows are written
  DesignGeometry g;
  Warnings warnings;
};

/// How many designs the request makes: 1 without a sweep, else the product of the sweeps' rows.
std::int64_t row_count(const Request& r);

/// The design of row `row` (from 1): the prescribed fields set as the dialogue sets them (a
/// typed angle times DTR; a swept value as the dialogue's sweep forms it), then solved.
Design solve_row(const Request& r, std::int64_t row);

/// The index (from 1) along sweep axis `axis` of row `row`: the first axis outermost.
std::int64_t axis_index(const Request& r, std::int64_t row, std::size_t axis);

/// A run of consecutive rows and what was written for them.
struct Block {
  std::int64_t first = 1;  // the first row, from 1
  std::int64_t count = 0;
  std::string out;         // for standard output
  std::string err;         // for standard error
  std::int64_t failed = 0; // designs that failed a check
  std::vector<Design> designs;  // the designs kept for a picture, a plot or the points
};

// Fills blocks of at most `block_rows` rows with `compute`, on `jobs` threads (the calling thread
// alone when jobs is 1 or there is a single block), and hands each block to `emit` on the calling
// thread, in row order, so that the bytes written never depend on the number of threads. At most
// a few blocks per thread are held at once. An exception from `compute` or `emit` stops the
// threads and is thrown again here.
void run_in_blocks(std::int64_t rows, int jobs, std::int64_t block_rows,
                   const std::function<void(Block&)>& compute, const std::function<void(Block&)>& emit);

}  // namespace ombrelta::cli

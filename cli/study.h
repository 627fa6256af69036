// The designs of one run: a single design, a sweep's rows or a grid's, each solved on its own with
// the root finder's pauses recorded as warnings (nothing is read, nothing is run), and the blocks
// of rows in which a run makes them (spread over threads by cli/ordered_pool.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/ordered_pool.h"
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
  // The solver that made it: empty for the option's float solver, the dialogue's (the only one
  // yet); a second solver names itself here, and the writers can tell its rows apart.
  std::string_view solver;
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

/// Blocks a run holds at once, made and not yet written, whatever the number of threads: with
/// blocks of kBlockRows rows, at most 8192 designs. A design's bytes (a JSON object with --check
/// is the largest, some 6 kB) bound the memory of a run's pending rows to some 50 MB.
inline constexpr std::int64_t kBlockWindow = 128;

/// Rows per block of a run: enough that a block's work outweighs handing it over, few enough
/// that every thread gets many blocks of a sweep of some thousand rows.
inline constexpr std::int64_t kBlockRows = 64;

/// Fills blocks of at most `block_rows` rows with `compute`, on up to `jobs` threads (at most
/// kBlockWindow; the calling thread alone when jobs is 1 or there is a single block), and hands
/// each block to `emit` on the calling thread, in row order, so that the bytes written never
/// depend on the number of threads. The threads are started first; `ready` is then told how many
/// could be started (0: the calling thread computes every block itself), before any block is
/// emitted. An exception from `compute`, `emit` or `ready` stops the threads and is thrown again
/// here.
void run_in_blocks(std::int64_t rows, int jobs, std::int64_t block_rows,
                   const std::function<void(Block&)>& compute, const std::function<void(Block&)>& emit,
                   const std::function<void(int started)>& ready = {}, const StartThread& start = start_thread);

}  // namespace ombrelta::cli

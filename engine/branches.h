// The solutions of a sweep or a grid numbered by continuation, so that a solution branch keeps its
// number from point to point: the complete solver lists a point's designs by ascending THS, and
// where a branch appears or ends that order shifts ("solution 1" at one point is "solution 2" at
// the next), which a plot would join into a false cliff.
//
// The rule. The points are taken in row order. Each point's designs are matched to those of its
// neighbours already numbered: in a single sweep, the last point before it that had designs; in a
// grid, first the point one row back along the slower axis (the neighbour along a plotted curve),
// then, for designs still unmatched, the last point before it in its row that had designs. A
// match pairs the two designs nearest in the six primary parameters (angles in radians, lengths
// over the pair's size, the larger |DM| or |F|; a parameter that is not finite counts for
// nothing), the nearest pair first, each design and each neighbour's branch at most once; a
// design left over starts a new branch, numbered one above every number given so far. Points
// with no design in between leave a gap in a plotted branch, not a new number. Designs of the
// dialogue's solver, one a point, are all branch 1.
//
// Limits: a branch that ends at the very point where another begins, with as many designs on
// either side, is taken for one branch; a step fine enough to see the fold tells them apart. A
// grid whose fastest axis holds more than kBranchRowMemory points matches across rows only at
// the first point of each row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/request.h"
#include "geometry/forward.h"

namespace ombrelta::engine {

/// What a design is matched by: DM, F, THO, DS, THE, DISTM (angles in radians).
using BranchKey = std::array<double, 6>;
BranchKey branch_key(const DoubleDesign& d);

/// How far apart two designs stand in the rule's metric (see above).
double branch_distance(const BranchKey& a, const BranchKey& b);

/// The points along a grid's fastest axis whose branches are kept to match the next row by:
/// some 10 MB at a few designs a point.
inline constexpr std::int64_t kBranchRowMemory = std::int64_t{1} << 16;

class BranchNumbering {
 public:
  explicit BranchNumbering(const Request& r);

  /// The branch numbers of the designs of point `point` (from 1), whose keys are `keys` in the
  /// order of its solutions; called for every point in row order. Empty for a point with none.
  std::vector<int> next(std::int64_t point, std::span<const BranchKey> keys);

 private:
  struct Numbered {
    std::vector<BranchKey> keys;
    std::vector<int> branches;
  };
  // The numbered designs of point `point`, when they are kept; nullptr otherwise.
  const Numbered* kept(std::int64_t point) const;

  bool dialogue_;
  std::int64_t fast_ = 1;        // points along the fastest axis of a grid; 1 for a sweep
  bool whole_rows_ = true;       // the last row is kept (fast_ within kBranchRowMemory)
  std::vector<Numbered> rows_;   // a grid's last fast_ points by (point − 1) mod fast_, or the row start
  std::vector<std::int64_t> at_; // the point each entry of rows_ holds (0: none yet)
  Numbered previous_;            // the last point that had designs
  std::int64_t previous_point_ = 0;
  int last_ = 0;                 // the highest number given
};

}  // namespace ombrelta::engine

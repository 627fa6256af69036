#include "engine/branches.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace ombrelta::engine {

BranchKey branch_key(const DoubleDesign& d) { return {d.DM, d.F, d.THO, d.DS, d.THE, d.DISTM}; }

// Lengths DM, F, DS and DISTM (0, 1, 3, 5) over the pair's size; angles THO and THE (2, 4) as
// they are, radians being of the order of the lengths' ratios.
double branch_distance(const BranchKey& a, const BranchKey& b) {
  double size = std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(b[0]), std::fabs(b[1])});
  if (!(size > 0) || !std::isfinite(size)) size = 1;
  double sum = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double scale = k == 2 || k == 4 ? 1 : size;
    const double d = (a[k] - b[k]) / scale;
    if (std::isfinite(d)) sum += d * d;
  }
  return std::sqrt(sum);
}

BranchNumbering::BranchNumbering(const Request& r) : dialogue_(r.solver == Solver::kDialogue) {
  if (r.sweeps.size() > 1) fast_ = r.sweeps.back().rows;
  whole_rows_ = fast_ <= kBranchRowMemory;
  rows_.resize(whole_rows_ ? static_cast<std::size_t>(fast_) : 1);
  at_.assign(rows_.size(), 0);
}

const BranchNumbering::Numbered* BranchNumbering::kept(std::int64_t point) const {
  if (point < 1) return nullptr;
  const std::size_t slot = whole_rows_ ? static_cast<std::size_t>((point - 1) % fast_) : 0;
  return at_[slot] == point ? &rows_[slot] : nullptr;
}

namespace {

// Pairs the designs of `keys` still without a branch with those of `neighbour` whose branch no
// design here has yet, the nearest pair first; ties go to the earlier design, then the earlier
// neighbour, so the numbers never depend on anything but the points.
void match(std::span<const BranchKey> keys, const std::vector<BranchKey>& neighbour,
           const std::vector<int>& neighbour_branches, std::vector<int>& branches) {
  std::vector<std::tuple<double, std::size_t, std::size_t>> pairs;
  for (std::size_t a = 0; a < keys.size(); ++a) {
    if (branches[a] != 0) continue;
    for (std::size_t b = 0; b < neighbour.size(); ++b) {
      if (std::find(branches.begin(), branches.end(), neighbour_branches[b]) != branches.end()) continue;
      const double d = branch_distance(keys[a], neighbour[b]);
      if (std::isfinite(d)) pairs.emplace_back(d, a, b);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  for (const auto& [d, a, b] : pairs) {
    if (branches[a] != 0 || std::find(branches.begin(), branches.end(), neighbour_branches[b]) != branches.end()) {
      continue;
    }
    branches[a] = neighbour_branches[b];
  }
}

}  // namespace

std::vector<int> BranchNumbering::next(std::int64_t point, std::span<const BranchKey> keys) {
  std::vector<int> branches(keys.size(), 0);
  if (dialogue_) {
    std::fill(branches.begin(), branches.end(), 1);
    return branches;
  }
  // One row back, then the last point before along the fastest axis that had designs. In a single
  // sweep those are one: the last point before that had designs.
  const bool row_start = (point - 1) % fast_ == 0;
  const bool same_row = previous_point_ > 0 && (previous_point_ - 1) / fast_ == (point - 1) / fast_;
  if (fast_ == 1) {
    if (previous_point_ > 0) match(keys, previous_.keys, previous_.branches, branches);
  } else {
    const Numbered* back = whole_rows_ || row_start ? kept(point - fast_) : nullptr;
    if (back != nullptr) match(keys, back->keys, back->branches, branches);
    if (same_row) match(keys, previous_.keys, previous_.branches, branches);
  }
  // Each design left over starts a branch of its own.
  std::ranges::for_each(branches, [this](int& b) {
    if (b == 0) b = ++last_;
  });
  Numbered now{std::vector<BranchKey>(keys.begin(), keys.end()), branches};
  if (fast_ > 1 && (whole_rows_ || row_start)) {
    const std::size_t slot = whole_rows_ ? static_cast<std::size_t>((point - 1) % fast_) : 0;
    rows_[slot] = now;
    at_[slot] = point;
  }
  if (!keys.empty()) {
    previous_ = std::move(now);
    previous_point_ = point;
  }
  return branches;
}

}  // namespace ombrelta::engine

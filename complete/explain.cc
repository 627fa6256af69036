// The explanation of a prescription without a design: the first condition its nearest closure
// fails, and where each prescribed value would give one with the other three held.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "complete/eliminate.h"
#include "complete/solve_any.h"

namespace ombrelta {

namespace {

using enum Param;
using complete_detail::Known;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

bool feasible(Prescription p, std::size_t i, double v) {
  p.given[i].value = v;
  return !solve_any(p).empty();
}

// The end between a value `out` without designs and `in` with: bisection (geometric for a
// length) until the two are within 1e-13 relative; the end with designs is returned.
double edge(const Prescription& p, std::size_t i, double out, double in, bool length) {
  for (int k = 0; k < 200; ++k) {
    const double mid = length ? std::sqrt(out * in) : 0.5 * (out + in);
    if (mid == out || mid == in || std::fabs(in - out) <= 1e-13 * std::fabs(in)) break;
    (feasible(p, i, mid) ? in : out) = mid;
  }
  return in;
}

FeasibleRange feasible_range(const Prescription& p, std::size_t i) {
  const Param param = p.given[i].param;
  const bool angle = param_info(param).angle;
  FeasibleRange range{param, {}};
  double top = 0;  // an angle's domain: (0, top)
  double smallest = kInf;  // a length's scan: from 1e-4 times the smallest prescribed length
  double largest = 0;      // (this one included, when it is one) to 1e4 times the largest
  if (angle) {
    top = param == kTHO ? kPi : kPi / 2;
  } else {
    for (const Prescribed& g : p.given) {
      if (!param_info(g.param).angle && g.value > 0 && g.value < kInf) {
        smallest = std::min(smallest, g.value);
        largest = std::max(largest, g.value);
      }
    }
    if (largest == 0) smallest = largest = 1;
  }
  std::array<double, kFeasibleScan> grid{};
  for (int j = 0; j < kFeasibleScan; ++j) {
    const double t = static_cast<double>(j) / (kFeasibleScan - 1);  // 0 to 1
    grid[static_cast<std::size_t>(j)] =
        angle ? top * (j + 1) / (kFeasibleScan + 1)
              : 1e-4 * smallest * std::pow(1e8 * largest / smallest, t);
  }
  const double low_bound = 0;
  const double high_bound = angle ? top : std::numeric_limits<double>::infinity();
  bool inside = false;
  Interval cur{};
  for (int j = 0; j < kFeasibleScan; ++j) {
    const double v = grid[static_cast<std::size_t>(j)];
    const bool f = feasible(p, i, v);
    if (f && !inside) {
      cur = Interval{low_bound, high_bound, true, true};
      if (j > 0) {
        cur.lo = edge(p, i, grid[static_cast<std::size_t>(j - 1)], v, !angle);
        cur.lo_bound = false;
      }
      inside = true;
    } else if (!f && inside) {
      cur.hi = edge(p, i, v, grid[static_cast<std::size_t>(j - 1)], !angle);
      cur.hi_bound = false;
      range.intervals.push_back(cur);
      inside = false;
    }
  }
  if (inside) range.intervals.push_back(cur);
  return range;
}

}  // namespace

NoDesign explain(const Prescription& p) {
  NoDesign out;
  const std::array<Param, 4> params{p.given[0].param, p.given[1].param, p.given[2].param, p.given[3].param};
  if (!fixes_design(params)) {
    out.why = why_not_fixed(params);
    return out;
  }
  const Known k = complete_detail::known_of(p);
  out.first_failure = complete_detail::own_failure(k);
  if (!out.first_failure) {
    std::vector<DoubleDesign> physical_ones;
    std::vector<DoubleDesign> others;
    complete_detail::candidates(k, physical_ones, &others);
    // The candidate nearest to being a design: the fewest failed conditions, and of those the one
    // that fails the latest first condition (it got furthest through the list).
    std::size_t best_count = kPhysicalCount + 1;
    for (const DoubleDesign& d : others) {
      const std::vector<Physical> failed = physical_failures(d);
      if (failed.empty()) continue;
      if (failed.size() < best_count || (failed.size() == best_count && failed.front() > *out.first_failure)) {
        best_count = failed.size();
        out.first_failure = failed.front();
        out.nearest = d;
      }
    }
  }
  out.why = out.first_failure ? std::string(physical_rule(*out.first_failure)) + " fails"
                              : std::string("no THS in (0, 90 deg) closes the relations");
  for (std::size_t i = 0; i < 4; ++i) out.feasible.push_back(feasible_range(p, i));
  return out;
}

}  // namespace ombrelta

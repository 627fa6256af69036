// The plots of a sweep: each solved quantity against the swept parameter, as small multiples one
// above the other sharing one x axis, ticks at round numbers, the unit in each axis label. A row
// that is not finite leaves a gap in its curve; a row whose root search warned is marked with a
// ring. A grid gives one curve per value of its second parameter, at most kMaxCurves of them
// (evenly spread over its values, and said so when some are left out), with a legend.
//
// The rows are collected as they are computed, so that a sweep of any length needs little memory:
// a curve of more than kMaxPoints rows keeps, for each of kMaxPoints stretches of its rows, the
// lowest and the highest value, and a stretch holding a row that is not finite is a gap.
//
// Each curve is a group with the id "series-NAME" (NAME the record's name of the quantity), or
// "series-NAME-K" for the K-th curve of a grid; it holds one polyline per run of finite rows and
// a circle for a finite row alone between gaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/request.h"
#include "cli/study.h"

namespace ombrelta::cli {

inline constexpr std::int64_t kMaxCurves = 12;
inline constexpr std::int64_t kMaxPoints = 1000;

class SweepPlot {
 public:
  /// For a request with one or two sweeps.
  explicit SweepPlot(const Request& r);

  /// Whether the plot takes row `row` (from 1): every row of a sweep, and the rows of the curves
  /// drawn for a grid. Safe from any thread.
  bool wants(std::int64_t row) const;

  /// A row that it wants, in row order.
  void add(const Design& d);

  /// The plots as a standalone SVG document.
  std::string svg() const;

 private:
  struct Extreme {
    double x = 0;
    double y = 0;
  };
  // One stretch of a curve's rows, for one quantity.
  struct Span {
    bool any = false;      // a finite value was seen
    bool gap = false;      // a value that is not finite was seen
    Extreme low;
    Extreme high;
    std::int64_t low_row = 0;
    std::int64_t high_row = 0;
  };
  struct Curve {
    std::int64_t index = 1;            // along the second sweep, from 1
    std::vector<std::vector<Span>> spans;  // [quantity][stretch]
    std::vector<bool> warned;              // per stretch
  };

  std::int64_t stretch(std::int64_t i) const;  // the stretch of row i along the x axis

  const Request& r_;
  std::vector<std::size_t> quantities_;  // indices into kQuantities of the solved quantities
  std::int64_t along_ = 0;               // rows along the x axis
  std::int64_t across_ = 1;              // values of the second parameter
  std::int64_t stretches_ = 0;
  std::vector<Curve> curves_;
  std::vector<std::int64_t> curve_of_;   // by index along the second sweep: the curve, or −1
};

}  // namespace ombrelta::cli

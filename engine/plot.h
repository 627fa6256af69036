// The plots of a sweep: each solved quantity against the swept parameter, as small multiples one
// above the other sharing one x axis, ticks at round numbers, the unit in each axis label. A row
// that is not finite, or whose design is not physical (geometry/forward.h), leaves a gap in its
// curve; a row whose root search warned is marked with a ring. A length whose every value lies
// within what float rounding leaves of zero, relative to the size of the designs (the beam
// clearance of options 1 to 3, zero but for rounding), is drawn as zero and said so. A grid gives
// one curve per value of its second parameter, at most kMaxCurves of them (evenly spread over its
// values, and said so when some are left out), told apart by a colour-blind-safe palette
// (Okabe and Ito's) and, beyond its six colours, by a dashed line, with a legend.
//
// The rows are collected as they are computed, so that a sweep of any length needs little memory:
// only the curves drawn are kept, and a curve of more than kMaxPoints rows keeps, for each of
// kMaxPoints stretches of its rows, the lowest and the highest value; a stretch holding a row
// that is not drawn is a gap. What a plot holds is bounded by kMaxCurves · kMaxPoints stretches
// of each quantity, whatever the sweeps' lengths.
//
// Each curve is a group with the id "series-NAME" (NAME the record's name of the quantity), or
// "series-NAME-K" for the K-th curve of a grid, and "series-NAME-branch-B" or
// "series-NAME-K-branch-B" for solution branch B (from 2) of the complete solver; it holds one polyline per run of finite rows and
// a circle for a finite row alone between gaps.
//
// When the request gives the antenna figures an input (engine/performance.h: --frequency,
// --wavelength, --horn, --feed-taper, --feed-q), panels of the figures those inputs give follow
// the quantities' (NAME their JSON key, engine/performance.h kPerformanceKeys): with a horn the
// aperture it blocks; with a wavelength Ds in wavelengths; with a feed pattern the spillover,
// illumination and aperture efficiencies and the integrated cross-polarisation, and with a
// wavelength as well the gain; with any input the cross-polar peak. Without inputs the plots are
// the quantities' alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "antenna/figures.h"
#include "engine/request.h"
#include "engine/study.h"

namespace ombrelta::engine {

inline constexpr std::int64_t kMaxCurves = 12;
inline constexpr std::int64_t kMaxPoints = 1000;
/// The complete solver's further solution branches (Design::branch from 2, engine/branches.h), each
/// drawn as a series of its own, dotted in its curve's colour: at most this many beyond the
/// curves of branch 1.
inline constexpr std::size_t kMaxBranches = 24;

/// How the curves of a grid are told apart: a colour and a dash pattern (empty: solid).
struct CurveStyle {
  std::string_view colour;
  std::string_view dash;
};

/// The style of the k-th curve of a grid (k from 0 to kMaxCurves − 1).
CurveStyle curve_style(std::size_t k);

/// Round ticks over [lo, hi]: steps of 1, 2 or 5 times a power of ten, at most `intervals` of
/// them. `widen`: the range grows to the ticks beyond the values (a y axis); otherwise it stays
/// the values' range and the ticks fall inside it. Ends for any input: a range that is not
/// finite gives the ticks of [0, 1], one within rounding of its values those around its middle.
struct Ticks {
  double lo = 0;    // the range drawn
  double hi = 1;
  double step = 1;
  std::vector<double> at;
};
Ticks ticks(double lo, double hi, bool widen, int intervals);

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
    int branch = 1;                        // the solution it draws at each point, from 1
  };
  // Adds a design to one curve.
  void take(Curve& curve, const Design& d, bool drawn);

  std::int64_t stretch(std::int64_t i) const;  // the stretch of row i along the x axis
  // The curve of index j along the second sweep, or −1 when it is not drawn.
  std::int64_t curve_of(std::int64_t j) const;

  // A panel of an antenna figure.
  struct Figure {
    std::string_view key;    // its JSON key, the series' NAME
    std::string_view label;  // "Aperture efficiency"
    std::string_view unit;   // "dB", "dBi" or empty
    double (*value)(const antenna::Performance&);  // not a number when it has none
  };

  const Request& r_;
  std::vector<std::size_t> quantities_;  // indices into kQuantities of the solved quantities
  std::vector<Figure> figures_;          // the panels of the figures, after those of the quantities
  std::int64_t along_ = 0;               // rows along the x axis
  std::int64_t across_ = 1;              // values of the second parameter
  std::int64_t stretches_ = 0;
  std::vector<Curve> curves_;          // in the order of their indices: each first solution
  std::vector<Curve> branches_;        // the second, third, ... solutions of a curve, as they come
                                       // (at most kMaxBranches of them)
  std::int64_t unphysical_ = 0;        // rows taken that are not physical
  double size_ = 0;                    // the largest DM or F of a physical row: the designs' size
};

}  // namespace ombrelta::engine

#include "engine/plot.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "complete/families.h"
#include "drawing/svg.h"
#include "engine/design_words.h"
#include "engine/parameters.h"
#include "engine/performance.h"
#include "engine/shared_numbers.h"
#include "engine/writer.h"
#include "geometry/degrees.h"
#include "geometry/forward.h"
#include "geometry/options.h"
#include "geometry/raytrace.h"
#include "geometry/sweep.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

// The x axis's words for a swept margin, as the picture's key names h.
constexpr std::string_view kClearanceMarginLabel = "Clearance margin";

constexpr double kWidth = 1000;
constexpr double kPlotLeft = 100;
constexpr double kRightPlain = 30;
constexpr double kRightGrid = 170;
constexpr double kHeaderHeight = 84;
constexpr double kPanelTitle = 22;  // from a panel's top to its plot area
constexpr double kPanelHeight = 84;
constexpr double kPanelGap = 16;
constexpr double kTickSize = 11;

using svg::kInk;
using svg::kMuted;
constexpr std::string_view kGrid = "#e4e6ea";
constexpr std::string_view kSingleColour = "#1f4e9c";
constexpr std::string_view kBranchDash = "2 3";  // a further solution's branch: dotted
// Okabe and Ito's palette for readers with any colour vision, its yellow left out (too faint on
// white) and its black kept for the ink: blue, orange, bluish green, vermilion, reddish purple,
// sky blue. Neighbouring curves get the colours farthest apart first.
constexpr std::string_view kPalette[] = {"#0072B2", "#E69F00", "#009E73", "#D55E00", "#CC79A7", "#56B4E9"};
constexpr std::string_view kSecondDash = "7,3";
static_assert(2 * std::size(kPalette) == kMaxCurves);

// The next round step above `step`: 1, 2, 5, 10, 20, …
double next_step(double step) {
  const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double m = step / decade;
  return (m < 1.5 ? 2.0 : m < 3.5 ? 5.0 : 10.0) * decade;
}

}  // namespace

CurveStyle curve_style(std::size_t k) {
  return CurveStyle{kPalette[k % std::size(kPalette)], k < std::size(kPalette) ? std::string_view{} : kSecondDash};
}

// A value within a hundred-thousandth of a step of a round number counts as on it: the swept
// values of a sweep in degrees are floats a few ulps off the numbers typed.
Ticks ticks(double lo, double hi, bool widen, int intervals) {
  constexpr double kSlack = 1e-5;
  Ticks t;
  if (!std::isfinite(lo) || !std::isfinite(hi) || intervals < 1) {
    t.at = {0.0, 1.0};
    return t;
  }
  if (lo > hi) std::swap(lo, hi);
  // A range within rounding of its values (or a single value) is drawn as one value: a range
  // around it of a tenth of its size (or of 1, for zero). Its ticks then lie a few dozen steps
  // from zero, never beyond what a double counts exactly.
  const double largest = std::max(std::fabs(lo), std::fabs(hi));
  if (!(hi - lo > 1e-9 * largest)) {
    const double middle = lo / 2 + hi / 2;
    const double half = middle != 0 ? std::fabs(middle) * 0.1 : 1.0;
    lo = middle - half;
    hi = middle + half;
  }
  // Halves, so that the span of the largest doubles does not overflow.
  const double half_span = hi / 2 - lo / 2;
  t.step = std::pow(10.0, std::floor(std::log10(half_span / intervals) + std::log10(2.0)));
  double first = 0;
  double last = 0;
  // Each round more than doubles the step: from the first step to a single interval over the
  // range takes fewer rounds than the decades a double spans.
  for (int round = 0; round < 2100; ++round) {
    first = widen ? std::floor(lo / t.step + kSlack) : std::ceil(lo / t.step - kSlack);
    last = widen ? std::ceil(hi / t.step - kSlack) : std::floor(hi / t.step + kSlack);
    if (last - first <= intervals) break;
    const double next = next_step(t.step);
    if (!std::isfinite(next)) break;
    t.step = next;
  }
  if (!(last - first <= intervals) || !std::isfinite(first * t.step) || !std::isfinite(last * t.step)) {
    // No round ticks fit (the range reaches the largest doubles): its ends alone.
    t.lo = lo;
    t.hi = hi;
    t.step = half_span;
    t.at = {lo, hi};
    return t;
  }
  t.lo = widen ? std::min(lo, first * t.step) : lo;
  t.hi = widen ? std::max(hi, last * t.step) : hi;
  // first and last are whole numbers at most `intervals` apart: count the ticks in integers.
  const auto count = static_cast<std::int64_t>(last - first);
  for (std::int64_t i = 0; i <= count; ++i) t.at.push_back((first + static_cast<double>(i)) * t.step);
  return t;
}

namespace {

// A tick's number: as many decimals as the step needs, or powers of ten for very large or very
// small values.
std::string tick_text(double v, const Ticks& t) {
  if (std::fabs(v) < t.step * 1e-6) v = 0;
  const double largest = std::max(std::fabs(t.lo), std::fabs(t.hi));
  if (largest >= 1e6 || t.step < 1e-4) {
    const double digits = std::ceil(std::log10(largest / t.step)) + 1;
    return significant(v, std::isfinite(digits) ? std::clamp(static_cast<int>(digits), 1, 15) : 6);
  }
  return fixed_decimals(v, std::max(0, static_cast<int>(-std::floor(std::log10(t.step) + 1e-9))));
}

void label(svg::Document& doc, double x, double y, std::string_view content, double size, std::string_view colour,
           std::string_view anchor = "start", bool bold = false) {
  svg::text(doc, {x, y}, content, {size, colour, anchor, bold});
}

void segment(svg::Document& doc, Px a, Px b, std::string_view colour, double width) {
  svg::line(doc, a, b, {colour, width});
}

// The value of a sweep's parameter (or margin) as the rows show it: degrees for an angle.
double shown_value(const SweepAxis& a, std::int64_t i) {
  const bool angle = !a.margin && param_info(a.param).angle;
  const float v = sweep_value(i, a.start, a.step, angle);
  return static_cast<double>(angle ? degrees(v) : v);
}


std::string number(double v) { return significant(v, 6); }

// "To [deg]", "Dm [m]", "ECC".
std::string with_unit(std::string_view name, Dimension dimension, std::string_view unit) {
  const std::string_view shown_unit = unit_label(dimension, unit);
  return shown_unit.empty() ? std::string(name) : std::string(name) + " [" + std::string(shown_unit) + "]";
}

// "To [deg]", "CLR [mm]": a sweep's axis with its unit.
std::string axis_with_unit(const SweepAxis& a, std::string_view unit) {
  const bool angle = !a.margin && param_info(a.param).angle;
  return with_unit(axis_symbol(a), angle ? Dimension::kAngle : Dimension::kLength, unit);
}

}  // namespace

namespace {

// A figure's value, not a number when it has none or it is not finite (a cross-polar level of
// none, -inf dB, included: nothing to draw).
double value_of(const std::optional<double>& v) { return v && std::isfinite(*v) ? *v : kNaN; }

}  // namespace

SweepPlot::SweepPlot(const Request& r) : r_(r) {
  for (std::size_t q = 0; q < kQuantities.size(); ++q) {
    // A swept margin's CLR is the x axis itself.
    if (prescribed(r, kQuantities[q].field)) continue;
    if (kQuantities[q].field == &DesignGeometry::CLR && margin_swept(r)) continue;
    quantities_.push_back(q);
  }
  // The figures that the inputs given make: see plot.h.
  const PerformanceOptions& in = r.performance;
  const bool pattern = in.feed_q || in.feed_taper_dB;
  const bool wavelength = in.wavelength || in.frequency_GHz;
  using P = antenna::Performance;
  if (in.horn_diameter) {
    figures_.push_back({"horn_blocked_fraction", "Aperture blocked by the horn", "",
                        [](const P& p) { return value_of(p.horn_blocked_fraction); }});
  }
  if (wavelength) {
    figures_.push_back({"Ds_wavelengths", "Subreflector diameter in wavelengths", "",
                        [](const P& p) { return value_of(p.Ds_wavelengths); }});
  }
  if (pattern) {
    figures_.push_back({"spillover_efficiency", "Spillover efficiency", "",
                        [](const P& p) { return value_of(p.spillover_efficiency); }});
    figures_.push_back({"illumination_efficiency", "Illumination efficiency", "",
                        [](const P& p) { return value_of(p.illumination_efficiency); }});
    figures_.push_back({"aperture_efficiency", "Aperture efficiency", "",
                        [](const P& p) { return value_of(p.aperture_efficiency); }});
    if (wavelength) figures_.push_back({"gain_dBi", "Gain", "dBi", [](const P& p) { return value_of(p.gain_dBi); }});
  }
  if (in.any()) {
    figures_.push_back({"cross_polar_peak_dB", "Cross-polar peak", "dB",
                        [](const P& p) { return value_of(p.cross_polar_peak_dB); }});
  }
  if (pattern) {
    figures_.push_back({"cross_polar_integrated_dB", "Cross-polar integrated", "dB",
                        [](const P& p) { return value_of(p.cross_polar_integrated_dB); }});
  }
  const std::size_t panels = quantities_.size() + figures_.size();
  along_ = r.sweeps.empty() ? 0 : r.sweeps[0].rows;
  across_ = r.sweeps.size() > 1 ? r.sweeps[1].rows : 1;
  stretches_ = std::min(along_, kMaxPoints);
  const std::int64_t curves = std::min(across_, kMaxCurves);
  for (std::int64_t k = 0; k < curves && along_ > 0; ++k) {
    // Evenly spread, the first and the last value among them, in increasing order: k·(n − 1)
    // stays below 2^63 for any row count the front end takes, and the indices of a count above
    // kMaxCurves are distinct.
    const std::int64_t index = curves == 1 ? 1 : 1 + (k * (across_ - 1) + (curves - 1) / 2) / (curves - 1);
    const auto n = static_cast<std::size_t>(stretches_);
    curves_.push_back(Curve{index, std::vector<std::vector<Span>>(panels, std::vector<Span>(n)),
                            std::vector<bool>(n, false)});
  }
}

std::int64_t SweepPlot::stretch(std::int64_t i) const { return (i - 1) * stretches_ / along_; }

std::int64_t SweepPlot::curve_of(std::int64_t j) const {
  const auto it = std::lower_bound(curves_.begin(), curves_.end(), j,
                                   [](const Curve& c, std::int64_t index) { return c.index < index; });
  return it != curves_.end() && it->index == j ? it - curves_.begin() : -1;
}

bool SweepPlot::wants(std::int64_t row) const {
  if (r_.sweeps.size() < 2) return true;
  return curve_of(axis_index(r_, row, 1)) >= 0;
}

void SweepPlot::add(const Design& d) {
  if (curves_.empty()) return;
  const std::int64_t j = r_.sweeps.size() > 1 ? axis_index(r_, d.point, 1) : 1;
  const auto c = curve_of(j);
  if (c < 0) return;
  // A design that is no antenna has values, but no place on a curve of antennas; a point with
  // no design leaves a gap.
  // A family design is an antenna of its own family's domain (a Gregorian's e lies below 1).
  const bool drawn = d.solutions > 0 && (d.family    ? family_failures(*d.family).empty()
                                         : d.complete() ? physical(d.exact)
                                                        : physical(to_double(d.g)));
  if (drawn) {
    size_ = std::max({size_, std::fabs(dbl(d.g.DM)), std::fabs(dbl(d.g.F))});
  } else {
    ++unphysical_;
  }
  // One series per solution branch (engine/branches.h), the first in the curve itself.
  if (d.branch <= 1) {
    take(curves_[static_cast<std::size_t>(c)], d, drawn);
    return;
  }
  const auto it = std::find_if(branches_.begin(), branches_.end(),
                               [&](const Curve& b) { return b.index == j && b.branch == d.branch; });
  if (it != branches_.end()) {
    take(*it, d, drawn);
    return;
  }
  if (branches_.size() >= kMaxBranches) return;
  const auto n = static_cast<std::size_t>(stretches_);
  Curve branch{j, std::vector<std::vector<Span>>(quantities_.size() + figures_.size(), std::vector<Span>(n)),
               std::vector<bool>(n, false),
               d.branch};
  take(branch, d, drawn);
  branches_.push_back(std::move(branch));
}

void SweepPlot::take(Curve& curve, const Design& d, bool drawn) {
  const auto s = static_cast<std::size_t>(stretch(axis_index(r_, d.point, 0)));
  const SweepAxis& xs = r_.sweeps[0];
  const ParamInfo& swept = param_info(xs.param);
  const double x = xs.margin ? shown_value(xs, axis_index(r_, d.point, 0))
                             : static_cast<double>(swept.angle ? degrees(d.g.*swept.field) : d.g.*swept.field);
  if (d.warnings.any()) curve.warned[s] = true;
  const std::size_t quantities = quantities_.size();
  for (std::size_t k = 0; k < quantities + figures_.size(); ++k) {
    const double y = k < quantities ? static_cast<double>(shown(kQuantities[quantities_[k]], d.g))
                                    : figures_[k - quantities].value(d.performance);
    Span& span = curve.spans[k][s];
    if (!drawn || !std::isfinite(y) || !std::isfinite(x)) {
      span.gap = true;
      continue;
    }
    if (!span.any || y < span.low.y) {
      span.low = {x, y};
      span.low_row = d.point;
    }
    if (!span.any || y > span.high.y) {
      span.high = {x, y};
      span.high_row = d.point;
    }
    span.any = true;
  }
}

std::string SweepPlot::svg() const {
  const bool grid = r_.sweeps.size() > 1;
  const double right = kWidth - (grid ? kRightGrid : kRightPlain);
  const double plot_width = right - kPlotLeft;
  const std::string_view unit = r_.unit;
  const SweepAxis& xs = r_.sweeps[0];

  svg::Document doc("Sweep of " + title_set(r_) + ": the solved quantities against " + std::string(axis_symbol(xs)));
  const std::size_t panels = quantities_.size() + figures_.size();
  const double title_lines = static_cast<double>(svg::wrap(run_title(r_), kWidth - 40, 14.5).size());
  // Under the title: how to read the marks, what is left out.
  std::vector<std::string> header = {
      "A gap in a curve: rows whose value is not finite or whose design is not physical.   A ring: a row whose "
      "root search warned (where the dialogue would pause)."};
  if (grid && across_ > kMaxCurves) {
    header.push_back("Showing " + std::to_string(curves_.size()) + " of the " + std::to_string(across_) + " values of " +
                     std::string(axis_symbol(r_.sweeps[1])) + ", evenly spread, first and last included.");
  }
  if (!branches_.empty()) {
    header.emplace_back("Dotted in a curve's colour: the further solution branches, numbered along the sweep as "
                     "each goes on, each a series of its own.");
  }
  if (unphysical_ > 0) {
    header.push_back(std::to_string(unphysical_) + (unphysical_ == 1 ? " row is" : " rows are") +
                     " not physical (a length not positive, no hyperboloid, or not 0 < Te < THS < To, To + THS < 180°) "
                     "and not drawn.");
  }
  const double header_bottom = 30 + 20 * title_lines + 2 + 18 * static_cast<double>(header.size() - 1);
  const double panels_top = std::max(kHeaderHeight + 20 * (title_lines - 1), header_bottom + 14);
  const double bottom = panels_top + static_cast<double>(panels) * (kPanelTitle + kPanelHeight + kPanelGap);
  const double height = bottom + 50;
  svg::rect(doc, 0, 0, kWidth, height, "#ffffff");

  // The header: what ran, and how to read the marks.
  double line_y = 30;
  for (const std::string& line : svg::wrap(run_title(r_), kWidth - 40, 14.5)) {
    label(doc, 20, line_y, line, 14.5, kInk, "start", true);
    line_y += 20;
  }
  for (std::size_t i = 0; i < header.size(); ++i) {
    label(doc, 20, line_y + 2 + 18 * static_cast<double>(i), header[i], 12, kMuted);
  }
  if (along_ == 0) {
    label(doc, 20, panels_top + 30, "The sweep gives no designs: its stop lies more than 0.4 step behind its start.",
          13, kInk);
    return doc.finish(kWidth, panels_top + 60);
  }

  // The shared x axis.
  const double first_x = shown_value(xs, 1);
  const double last_x = shown_value(xs, along_);
  const Ticks xt = ticks(std::min(first_x, last_x), std::max(first_x, last_x), false, 10);
  const auto px_x = [&](double x) { return kPlotLeft + (x - xt.lo) / (xt.hi - xt.lo) * plot_width; };

  for (std::size_t k = 0; k < panels; ++k) {
    // A quantity's panel, or an antenna figure's after them.
    const bool figure = k >= quantities_.size();
    const Figure* f = figure ? &figures_[k - quantities_.size()] : nullptr;
    const std::string_view name = figure ? f->key : kQuantities[quantities_[k]].name;
    const Dimension dimension = figure ? Dimension::kNone : kQuantities[quantities_[k]].dimension;
    const double top = panels_top + static_cast<double>(k) * (kPanelTitle + kPanelHeight + kPanelGap);
    const double plot_top = top + kPanelTitle;
    const double plot_bottom = plot_top + kPanelHeight;
    std::string title;
    if (figure) {
      title = std::string(f->label) + "  " + std::string(f->key);
      if (!f->unit.empty()) title += " [" + std::string(f->unit) + "]";
    } else {
      title = std::string(kQuantityTexts[quantities_[k]].label) + "  " + with_unit(name, dimension, unit);
    }
    label(doc, kPlotLeft, top + 14, title, 12.5, kInk, "start", true);
    // A quantity that the second parameter does not change draws its curves one over the other.
    // Compared where both are drawn: the rows that are not physical differ from curve to curve.
    const auto same_as_first = [&](const Curve& c) {
      std::size_t common = 0;
      for (std::size_t s = 0; s < c.spans[k].size(); ++s) {
        const Span& a = c.spans[k][s];
        const Span& b = curves_[0].spans[k][s];
        if (!a.any || a.gap || !b.any || b.gap) continue;
        if (a.low.y != b.low.y || a.high.y != b.high.y) return false;
        ++common;
      }
      return common > 0;
    };
    std::vector<std::string> notes;
    if (grid && curves_.size() > 1 && std::all_of(curves_.begin(), curves_.end(), same_as_first)) {
      notes.push_back("the same for every value of " + std::string(axis_symbol(r_.sweeps[1])));
    }

    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const std::vector<Curve>* set : {&curves_, &branches_}) {
      for (const Curve& c : *set) {
        for (const Span& s : c.spans[k]) {
          if (!s.any || s.gap) continue;
          lo = std::min(lo, s.low.y);
          hi = std::max(hi, s.high.y);
        }
      }
    }
    // A length that is zero but for rounding: every value within what float precision leaves a
    // length of the designs' size (kTraceLength of it, the tolerance of the traced checks). Its
    // noise would fill the panel as if it were a real variation.
    const double largest = std::max(std::fabs(lo), std::fabs(hi));
    const bool rounding_zero =
        lo <= hi && dimension == Dimension::kLength && largest > 0 && zero_but_for_rounding(largest, size_);
    if (rounding_zero) {
      const std::string length_unit = unit.empty() ? std::string() : " " + std::string(unit);
      std::string note = "every value within \u00B1" + significant(largest, 2);
      note += length_unit;
      note += " of zero, rounding beside designs of size ";
      note += significant(size_, 3);
      note += length_unit;
      note += ": drawn as 0";
      notes.push_back(std::move(note));
      lo = hi = 0;
    }
    if (!notes.empty()) {
      std::string text;
      for (const std::string& n : notes) text += (text.empty() ? "" : "; ") + n;
      label(doc, right, top + 14, text, 12, kMuted, "end");
    }
    svg::rect(doc, kPlotLeft, plot_top, plot_width, kPanelHeight, "#fbfbfd", "#c9ccd3", 1);
    for (const double x : xt.at) segment(doc, {px_x(x), plot_top}, {px_x(x), plot_bottom}, kGrid, 1);
    if (!(lo <= hi)) {
      label(doc, kPlotLeft + plot_width / 2, plot_top + kPanelHeight / 2 + 4, "no finite value in any row", 12,
            kMuted, "middle");
      continue;
    }
    const Ticks yt = ticks(lo, hi, true, 4);
    const auto px_y = [&](double y) { return plot_bottom - (y - yt.lo) / (yt.hi - yt.lo) * kPanelHeight; };
    for (const double y : yt.at) {
      segment(doc, {kPlotLeft, px_y(y)}, {right, px_y(y)}, y == 0 ? "#b4b8c0" : kGrid, 1);
      label(doc, kPlotLeft - 6, px_y(y) + 4, tick_text(y, yt), kTickSize, kInk, "end");
    }

    // Each first solution's curve, then the further solutions' branches in its colour, dotted.
    std::vector<std::pair<const Curve*, std::size_t>> drawn_curves;
    for (std::size_t c = 0; c < curves_.size(); ++c) drawn_curves.emplace_back(&curves_[c], c);
    std::transform(branches_.begin(), branches_.end(), std::back_inserter(drawn_curves), [this](const Curve& b) {
      return std::pair{&b, static_cast<std::size_t>(curve_of(b.index))};
    });
    for (const auto& [curve_at, c] : drawn_curves) {
      const Curve& curve = *curve_at;
      CurveStyle style = grid ? curve_style(c) : CurveStyle{kSingleColour, {}};
      if (curve.branch > 1) style.dash = kBranchDash;
      const std::string colour(style.colour);
      std::string id = "series-";
      id += name;
      if (grid) {
        id += '-';
        id += std::to_string(c + 1);
      }
      if (curve.branch > 1) id += "-branch-" + std::to_string(curve.branch);
      doc.open("g", {{"id", id}});
      std::vector<Px> run;
      const auto flush = [&] {
        if (run.size() == 1) {
          svg::circle(doc, run[0], 2.2, colour);
        } else if (run.size() > 1) {
          svg::polyline(doc, run, {style.colour, 1.6, style.dash});
        }
        run.clear();
      };
      std::vector<Px> rings;
      for (std::size_t s = 0; s < curve.spans[k].size(); ++s) {
        const Span& span = curve.spans[k][s];
        if (span.gap || !span.any) {
          flush();
          continue;
        }
        const Px low{px_x(span.low.x), px_y(rounding_zero ? 0 : span.low.y)};
        const Px high{px_x(span.high.x), px_y(rounding_zero ? 0 : span.high.y)};
        if (span.low_row == span.high_row) {
          run.push_back(low);
        } else if (span.low_row < span.high_row) {
          run.push_back(low);
          run.push_back(high);
        } else {
          run.push_back(high);
          run.push_back(low);
        }
        if (curve.warned[s]) rings.push_back(high);
      }
      flush();
      doc.close();
      for (const Px& at : rings) {
        svg::circle(doc, at, 3.6, "none", kInk, 1);
      }
    }
  }

  // The x axis under the last panel.
  const double axis_y = bottom - kPanelGap;
  for (const double x : xt.at) {
    segment(doc, {px_x(x), axis_y}, {px_x(x), axis_y + 5}, kInk, 1);
    label(doc, px_x(x), axis_y + 18, tick_text(x, xt), kTickSize, kInk, "middle");
  }
  label(doc, kPlotLeft + plot_width / 2, axis_y + 38,
        (xs.margin ? std::string(kClearanceMarginLabel)
                   : std::string(kParamTexts[static_cast<std::size_t>(xs.param)].label)) +
            "  " + axis_with_unit(xs, unit),
        12.5, kInk, "middle", true);

  // The curves of a grid: one per value of the second parameter.
  if (grid) {
    const SweepAxis& second = r_.sweeps[1];
    const double lx = right + 18;
    double ly = panels_top + kPanelTitle + 4;
    label(doc, lx, ly, axis_with_unit(second, unit), 12.5, kInk, "start", true);
    ly += 20;
    for (std::size_t c = 0; c < curves_.size(); ++c) {
      const CurveStyle style = curve_style(c);
      svg::line(doc, {lx, ly - 4}, {lx + 22, ly - 4}, {style.colour, 2.4, style.dash});
      label(doc, lx + 30, ly, number(shown_value(second, curves_[c].index)), 12, kInk);
      ly += 18;
    }
  }
  return doc.finish(kWidth, height);
}

}  // namespace ombrelta::engine

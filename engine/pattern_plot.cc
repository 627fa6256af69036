/*
 * Chooses the designs whose radiation pattern is wanted, computes those patterns and draws one of
 * them as an SVG page. The designs from pattern_designs go to compute_patterns, which answers with
 * a list of the same length and order, holding null where there is no pattern. pattern_subtitle
 * and pattern_plot then each take one computed pattern, so a null entry must be skipped before
 * them. Nothing is shared between the calls: whatever could not be done is appended to the
 * caller's notes. The page is laid out first and drawn from back to front, since later SVG marks
 * cover earlier ones.
 */
#include "engine/pattern_plot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "complete/families.h"
#include "drawing/svg.h"
#include "engine/design_words.h"
#include "engine/plot.h"
#include "engine/shared_numbers.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

constexpr double kWidth = 1000;
constexpr double kLeft = 80;     // the plot area's left edge
constexpr double kRight = 690;   // and its right edge
constexpr double kTop = 86;  // the plot area's top under a subtitle of one line
constexpr double kPlotHeight = 440;
constexpr double kSideLeft = 720;  // the legend and the figures
constexpr double kTickSize = 11;
constexpr std::string_view kGrid = "#e4e6ea";
constexpr std::string_view kCrossDash = "5,3";
constexpr std::string_view kLevelDash = "8,4";
// Degrees in one radian, to multiply by; the constant of the same name in engine/performance.cc is
// the inverse.
constexpr double kDegree = 180.0 / std::numbers::pi;

using svg::kInk;
using svg::kMuted;

void label(svg::Document& doc, double x, double y, std::string_view content, double size, std::string_view colour,
           std::string_view anchor = "start", bool bold = false) {
  svg::text(doc, {x, y}, content, {size, colour, anchor, bold});
}

// A tick's number with as many decimals as the step needs.
std::string tick_text(double v, double step) {
  // A tick at zero can come out of the arithmetic as a tiny negative number; setting it to 0 keeps
  // a minus sign off the label.
  if (std::fabs(v) < step * 1e-6) v = 0;
  // A step of 0.5 has log10 of about −0.3, floor −1, so one decimal; a step of 20 gives −1, raised
  // to 0. The 1e-9 keeps a power of ten whose logarithm falls just short of a whole number from
  // gaining a decimal.
  return fixed_decimals(v, std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9))));
}

// The points of one curve in pixels: every point, or for a long cut the lowest and the highest
// of each stretch in the order they come.
std::vector<Px> curve(const pattern::Cut& cut, double peak, bool cross, const auto& px_x, const auto& px_y) {
  const auto level = [&](const pattern::FieldPoint& f) {
    const double v = (cross ? f.cross_dB : f.co_dB) - peak;
    // Any level that is not finite goes to the floor, so one null cannot make the whole page not
    // finite and so empty.
    return std::isfinite(v) ? std::max(v, kPlotFloorDB) : kPlotFloorDB;  // −∞ at an exact null
  };
  const std::size_t n = cut.points.size();
  std::vector<Px> pts;
  // Rounded up, so there are at most kMaxPlotPoints stretches: 2000 points give a stretch of 1 and
  // each is drawn, 2001 give a stretch of 2 and so 1001 stretches.
  const std::size_t stretch = n > kMaxPlotPoints ? (n + kMaxPlotPoints - 1) / kMaxPlotPoints : 1;
  for (std::size_t begin = 0; begin < n; begin += stretch) {
    const std::size_t end = std::min(n, begin + stretch);
    std::size_t lo = begin;
    std::size_t hi = begin;
    for (std::size_t i = begin; i < end; ++i) {
      if (level(cut.points[i]) < level(cut.points[lo])) lo = i;
      if (level(cut.points[i]) > level(cut.points[hi])) hi = i;
    }
    // Taking the smaller index first keeps θ from running backwards along the polyline. A stretch
    // of one point, or of equal levels, has lo equal to hi and gives a single point.
    for (const std::size_t i : {std::min(lo, hi), std::max(lo, hi)}) {
      pts.push_back({px_x(cut.points[i].theta * kDegree), px_y(level(cut.points[i]))});
      if (lo == hi) break;
    }
  }
  return pts;
}

}  // namespace

std::string pattern_plot(const DesignPattern& p, std::string_view title, std::string_view subtitle,
                         std::string_view unit) {
  const pattern::Pattern& pat = p.pattern;
  const double peak = pat.figures.peak_gain_dBi;
  svg::Document doc{title};
  const std::vector<std::pair<std::string, std::string>> rows = pattern_figure_rows(p, unit);
  const std::vector<std::string> subtitle_lines = svg::wrap(subtitle, kWidth - 40, 12);
  // Each subtitle line after the first moves the plot down by 16: three lines put its top at 86 +
  // 32 = 118. The max with 1 keeps the unsigned count from wrapping below zero when there is no
  // line.
  const double top = kTop + 16 * static_cast<double>(std::max<std::size_t>(1, subtitle_lines.size()) - 1);
  const double legend_top = top + 6;
  const double figures_top = legend_top + 24 + 36 * static_cast<double>(pat.cuts.size()) + 20;
  // The taller of the two columns decides. With three cuts and a subtitle of one line the plot
  // needs 596 and the figures 268 + 30 per row, so from eleven rows on the figures set the height.
  const double height = std::max(top + kPlotHeight + 70, figures_top + 24 + 30 * static_cast<double>(rows.size()));
  svg::rect(doc, 0, 0, kWidth, height, "#ffffff");
  label(doc, 20, 30, title, svg::fitted_size(title, 15, kWidth - 40, true), kInk, "start", true);
  double y = 52;
  for (const std::string& line : subtitle_lines) {
    label(doc, 20, y, line, 12, kMuted);
    y += 16;
  }

  // The axes: θ over the cuts' range, the level from the floor to the peak.
  double theta_lo = 0;
  double theta_hi = 0;
  for (const pattern::Cut& c : pat.cuts) {
    // front() and back() need at least one point. They serve as the extremes because a cut's
    // points run from −θ to +θ.
    if (c.points.empty()) continue;
    theta_lo = std::min(theta_lo, c.points.front().theta * kDegree);
    theta_hi = std::max(theta_hi, c.points.back().theta * kDegree);
  }
  const Ticks xt = ticks(theta_lo, theta_hi, false, 10);
  const Ticks yt = ticks(kPlotFloorDB, 0, true, 10);
  const double bottom = top + kPlotHeight;
  // Both maps use the range of the ticks, not that of the data, so that curves and grid lines
  // agree. For ticks from −10 to 10, θ = 0 lands at 80 + 0.5 · 610 = 385.
  const auto px_x = [&](double t) { return kLeft + (t - xt.lo) / (xt.hi - xt.lo) * (kRight - kLeft); };
  // SVG's y grows downwards, hence the subtraction from the bottom edge.
  const auto px_y = [&](double v) { return bottom - (v - yt.lo) / (yt.hi - yt.lo) * kPlotHeight; };
  svg::rect(doc, kLeft, top, kRight - kLeft, kPlotHeight, "#fbfbfd", "#c9ccd3", 1, "plot-area");
  for (const double t : xt.at) {
    svg::line(doc, {px_x(t), top}, {px_x(t), bottom}, {kGrid, 1});
    label(doc, px_x(t), bottom + 18, tick_text(t, xt.step), kTickSize, kInk, "middle");
  }
  for (const double v : yt.at) {
    svg::line(doc, {kLeft, px_y(v)}, {kRight, px_y(v)}, {kGrid, 1});
    label(doc, kLeft - 6, px_y(v) + 4, tick_text(v, yt.step), kTickSize, kInk, "end");
  }
  label(doc, (kLeft + kRight) / 2, bottom + 40, "theta from the beam axis (deg)", 12.5, kInk, "middle", true);
  label(doc, kLeft, top - 8, "Level relative to the peak gain, " + fixed_decimals(peak, 2) + " dBi (dB)", 12.5, kInk,
        "start", true);

  // The curves, then the −3 dB level over them.
  for (std::size_t k = 0; k < pat.cuts.size(); ++k) {
    // The style depends on the cut's index alone; the legend asks for it with the same index,
    // which is what ties its lines to the curves.
    const CurveStyle style = curve_style(k);
    svg::polyline(doc, curve(pat.cuts[k], peak, false, px_x, px_y), {style.colour, 1.6},
                  "co-" + std::to_string(k + 1));
    svg::polyline(doc, curve(pat.cuts[k], peak, true, px_x, px_y), {style.colour, 1.2, kCrossDash},
                  "cross-" + std::to_string(k + 1));
  }
  svg::line(doc, {kLeft, px_y(-3)}, {kRight, px_y(-3)}, {kInk, 1, kLevelDash, 0.7}, "minus-3dB");
  label(doc, kRight - 4, px_y(-3) - 5, "-3 dB", kTickSize, kInk, "end");

  // The legend: each cut's co- and cross-polar line.
  doc.open("g", {{"id", "legend"}});
  label(doc, kSideLeft, legend_top + 8, "Cuts (Ludwig 3)", 12.5, kInk, "start", true);
  double ly = legend_top + 30;
  for (std::size_t k = 0; k < pat.cuts.size(); ++k) {
    const CurveStyle style = curve_style(k);
    // Six significant digits hide the rounding left by turning the azimuth back from radians.
    const std::string phi = "phi " + significant(pat.cuts[k].phi * kDegree, 6) + " deg";
    svg::line(doc, {kSideLeft, ly - 4}, {kSideLeft + 26, ly - 4}, {style.colour, 2});
    label(doc, kSideLeft + 34, ly, "co-polar, " + phi, 12, kInk);
    svg::line(doc, {kSideLeft, ly + 14}, {kSideLeft + 26, ly + 14}, {style.colour, 1.6, kCrossDash});
    label(doc, kSideLeft + 34, ly + 18, "cross-polar, " + phi, 12, kInk);
    // This step must equal the 36 per cut reserved in figures_top, or the legend runs into the
    // figures.
    ly += 36;
  }
  doc.close();

  // The figures, each label over its value.
  label(doc, kSideLeft, figures_top + 8, "Figures", 12.5, kInk, "start", true);
  double fy = figures_top + 28;
  for (const auto& [name, value] : rows) {
    label(doc, kSideLeft, fy, name, 11, kMuted);
    label(doc, kSideLeft + 8, fy + 14, value, 12, kInk);
    // Likewise the 30 per row counted in the page's height.
    fy += 30;
  }
  std::string out = doc.finish(kWidth, height);
  // Asked after the last mark is drawn, so that the answer covers the whole page; a caller has to
  // treat the empty string as no plot.
  return doc.finite() ? out : std::string();
}

std::vector<Design> pattern_designs(const Request& r, std::string& notes) {
  if (r.sweeps.empty()) return solve_point(r, 1);
  std::int64_t rows = 0;
  // Rows are known only by solving, since a point may give several, so each point up to the wanted
  // row is solved in turn.
  for (std::int64_t point = 1; point <= row_count(r); ++point) {
    std::vector<Design> designs = solve_point(r, point);
    const auto count = static_cast<std::int64_t>(designs.size());
    // Rows count from 1. With points of 2, 1 and 3 rows, row 4 passes the first two (rows = 3) and
    // is index 4 − 3 − 1 = 0 of the third.
    if (r.mesh_row <= rows + count) return {std::move(designs[static_cast<std::size_t>(r.mesh_row - rows - 1)])};
    rows += count;
  }
  notes += std::string(kMessagePrefix) + "--row " + std::to_string(r.mesh_row) + ": the output has " +
           std::to_string(rows) + " rows: no --pattern or --pattern-svg file written\n";
  return {};
}

std::vector<std::shared_ptr<const DesignPattern>> compute_patterns(const Request& r, const std::vector<Design>& designs,
                                                                   const pattern::Progress& progress,
                                                                   std::string& notes) {
  std::vector<std::shared_ptr<const DesignPattern>> patterns;
  for (const Design& d : designs) {
    if (d.solutions == 0) {
      // A single design's point with none has said so.
      if (!r.sweeps.empty()) {
        notes += std::string(kMessagePrefix) + "--row " + std::to_string(r.mesh_row) +
                 ": the row is a point with no design: no --pattern or --pattern-svg file written\n";
      }
      // The null keeps the result in step with `designs`, so that index i means the same design in
      // both.
      patterns.emplace_back();
      continue;
    }
    const std::string which = d.solutions > 1 ? " (solution " + std::to_string(d.solution) + ")" : "";
    const DoubleDesign design = d.wide();
    const bool sound = d.family ? family_failures(*d.family).empty() : physical(design);
    // The wavelength and the feed's q are dereferenced below, so a design lacking either has to
    // stop here too.
    if (!sound || !d.performance.wavelength || !d.performance.feed_q) {
      notes += std::string(kMessagePrefix) + "the design" + which +
               " is not physical: no pattern computed, no --pattern or --pattern-svg file of it written\n";
      patterns.emplace_back();
      continue;
    }
    // Left empty when the caller gave no progress: a wrapper round an empty function would throw
    // when called.
    pattern::Progress each;
    if (progress) {
      // `which` is copied, while `progress` is held by reference, as it outlives the
      // design_pattern call that uses the wrapper.
      each = [&progress, which](const char* stage, double fraction) {
        progress((std::string(stage) + which).c_str(), fraction);
      };
    }
    const pattern::DualReflector antenna = d.family ? pattern::of_family(*d.family) : pattern::classical(design);
    // A PatternError thrown here passes straight to the caller, and the patterns already computed
    // are dropped with the list.
    patterns.push_back(design_pattern(r.pattern, antenna, *d.performance.wavelength, *d.performance.feed_q,
                                      r.performance.horn_diameter, each, r.jobs > 0 ? r.jobs : default_jobs()));
  }
  return patterns;
}

std::string pattern_subtitle(const Request& r, const DesignPattern& p, std::size_t k, std::size_t count) {
  std::string s = run_title(r);
  // k counts from 1 here, unlike the index into the list of patterns.
  if (count > 1) s += "; solution " + std::to_string(k) + " of " + std::to_string(count);
  s += "; wavelength " + significant(p.wavelength, 6);
  if (!r.unit.empty()) {
    s += ' ';
    s += r.unit;
  }
  s += ", feed cos^q with q " + significant(p.feed_q, 4) + ", polarisation ";
  s += polarisation_text(p.polarisation);
  if (r.performance.horn_diameter) s += ", horn blockage";
  return s;
}

}  // namespace ombrelta::engine

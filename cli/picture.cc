#include "cli/picture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "cli/check.h"
#include "cli/output.h"
#include "cli/parameters.h"
#include "cli/svg.h"
#include "geometry/options.h"
#include "geometry/raytrace.h"

namespace ombrelta::cli {

namespace {

using Px = std::pair<double, double>;  // a point of the picture, in pixels, y downwards

constexpr double kInf = std::numeric_limits<double>::infinity();

// The page: a title, the drawing on the left, the legend on the right, the scale bar under the
// drawing and the notes at the bottom.
constexpr double kWidth = 1100;
constexpr double kMargin = 20;
constexpr double kTitleBaseline = 34;
constexpr double kDrawLeft = kMargin;
constexpr double kDrawTop = 54;
constexpr double kDrawWidth = 750;
constexpr double kDrawMaxHeight = 660;
constexpr double kDrawInset = 14;  // between the frame and the antenna
constexpr double kLegendLeft = kDrawLeft + kDrawWidth + 18;
constexpr double kLegendWidth = kWidth - kMargin - kLegendLeft;
constexpr double kLegendRow = 18;

constexpr double kTitleSize = 17;
constexpr double kLabelSize = 13;
constexpr double kLegendSize = 12.5;
constexpr double kNoteSize = 12.5;

using svg::kInk;
using svg::kMuted;
constexpr std::string_view kMainColour = "#1f4e9c";
constexpr std::string_view kSubColour = "#8a2f8f";
constexpr std::string_view kRayColour = "#e07b18";
constexpr std::string_view kAxisColour = "#8c8c8c";
constexpr std::string_view kBad = "#d11f1f";
constexpr std::string_view kGood = "#2a7d3a";
constexpr std::string_view kAxisDash = "14,4,2,4";

struct Box {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  bool overlaps(const Box& o, double pad) const {
    return x0 - pad < o.x1 && o.x0 - pad < x1 && y0 - pad < o.y1 && o.y0 - pad < y1;
  }
  bool within(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
  bool holds(Px p) const { return p.first >= x0 && p.first <= x1 && p.second >= y0 && p.second <= y1; }
};

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A quantity's value for the legend and the labels: five significant digits, the unit after it.
std::string value_text(double v, Dimension dimension, std::string_view unit) {
  if (std::isnan(v)) return "not a number";
  if (std::isinf(v)) return v > 0 ? "infinite" : "minus infinite";
  std::string s = svg::significant(v, 5);
  if (s == "-0") s = "0";
  if (dimension == Dimension::kAngle) return s + "\u00B0";
  if (dimension == Dimension::kLength && !unit.empty()) return s + " " + std::string(unit);
  return s;
}

// The largest of 1, 2 and 5 times a power of ten that is at most `limit` (positive).
double round_length(double limit) {
  const double decade = std::pow(10.0, std::floor(std::log10(limit)));
  const double m = limit / decade;  // from 1 to 10
  return (m >= 5 ? 5.0 : m >= 2 ? 2.0 : 1.0) * decade;
}

// How the model's plane maps to the picture: a uniform scale, y turned upwards.
class Frame {
 public:
  Frame(double x0, double y1, double scale, double left, double top)
      : x0_(x0), y1_(y1), scale_(scale), left_(left), top_(top) {}
  Px operator()(Vec2 p) const { return {left_ + scale_ * (p.x - x0_), top_ + scale_ * (y1_ - p.y)}; }
  double scale() const { return scale_; }

 private:
  double x0_;
  double y1_;
  double scale_;
  double left_;
  double top_;
};

// Labels on the drawing, each put where it overlaps no other text and as few lines and marks as
// can be, near the point it names.
class Labels {
 public:
  explicit Labels(const Box& area) : area_(area) {}

  // A line or a mark that a label should keep off, sampled every few pixels.
  void keep_off(const std::vector<Px>& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      samples_.push_back(line[i]);
      if (i + 1 == line.size()) break;
      const double dx = line[i + 1].first - line[i].first;
      const double dy = line[i + 1].second - line[i].second;
      const int steps = std::min(2000, static_cast<int>(std::hypot(dx, dy) / 3.0));
      for (int k = 1; k < steps; ++k) {
        const double f = static_cast<double>(k) / steps;
        samples_.emplace_back(line[i].first + f * dx, line[i].second + f * dy);
      }
    }
  }
  void keep_off(Px mark, double radius) {
    constexpr std::pair<double, double> kAround[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                                     {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    std::transform(std::begin(kAround), std::end(kAround), std::back_inserter(samples_), [&](const auto& d) {
      return Px{mark.first + radius * d.first, mark.second + radius * d.second};
    });
  }
  // A text already placed.
  void taken(const Box& b) { texts_.push_back(b); }

  struct Placed {
    double x;         // start of the text
    double baseline;
    bool far;         // far enough from its point to want a leader line
    Px near;          // the box's point nearest the anchor, for that line
  };

  // Where a text of `width` goes near `anchor`, no farther than the `reach`-th of the distances
  // tried; nothing when every place overlaps another text or leaves the drawing.
  std::optional<Placed> place(Px anchor, double width, double size, std::size_t reach = kReach) {
    const double ascent = 0.78 * size;
    const double descent = 0.26 * size;
    std::optional<Placed> best;
    double best_cost = kInf;
    for (std::size_t tier = 0; tier < std::min(reach, kReach); ++tier) {
      const double d = kDistances[tier];
      const double diagonal = 0.72 * d;
      const std::pair<double, double> starts[] = {
          {anchor.first + d, anchor.second + 0.35 * size},                        // right
          {anchor.first - d - width, anchor.second + 0.35 * size},                // left
          {anchor.first - width / 2, anchor.second - d},                          // above
          {anchor.first - width / 2, anchor.second + d + ascent},                 // below
          {anchor.first + diagonal, anchor.second - diagonal},                    // above right
          {anchor.first - diagonal - width, anchor.second - diagonal},            // above left
          {anchor.first + diagonal, anchor.second + diagonal + ascent},           // below right
          {anchor.first - diagonal - width, anchor.second + diagonal + ascent},   // below left
      };
      for (std::size_t k = 0; k < std::size(starts); ++k) {
        const auto [x, baseline] = starts[k];
        const Box box{x, baseline - ascent, x + width, baseline + descent};
        if (!box.within(area_)) continue;
        if (std::any_of(texts_.begin(), texts_.end(), [&](const Box& t) { return t.overlaps(box, 3); })) continue;
        const Box padded{box.x0 - 2, box.y0 - 2, box.x1 + 2, box.y1 + 2};
        const auto crossed = std::count_if(samples_.begin(), samples_.end(), [&](Px p) { return padded.holds(p); });
        const double cost = 4.0 * static_cast<double>(crossed) + 6.0 * static_cast<double>(tier) + 0.1 * static_cast<double>(k);
        if (cost < best_cost) {
          best_cost = cost;
          const Px nearest{std::clamp(anchor.first, box.x0, box.x1), std::clamp(anchor.second, box.y0, box.y1)};
          best = Placed{x, baseline, tier >= 3, nearest};
        }
      }
      if (best && best_cost < 6.0 * static_cast<double>(tier + 1)) break;  // nothing crossed at this distance
    }
    if (best) texts_.push_back(Box{best->x, best->baseline - ascent, best->x + width, best->baseline + descent});
    return best;
  }

 private:
  static constexpr double kDistances[] = {6, 13, 24, 40, 62, 90};
  static constexpr std::size_t kReach = std::size(kDistances);

  Box area_;
  std::vector<Px> samples_;
  std::vector<Box> texts_;
};

void text(svg::Document& doc, double x, double baseline, std::string_view content, double size,
          std::string_view colour = kInk, std::string_view anchor = "start", bool bold = false,
          std::string_view id = {}) {
  if (id.empty()) {
    doc.text({{"x", svg::num(x)}, {"y", svg::num(baseline)}, {"font-family", std::string(svg::kSans)},
              {"font-size", svg::num(size)}, {"fill", std::string(colour)}, {"text-anchor", std::string(anchor)},
              {"font-weight", bold ? "bold" : "normal"}},
             content);
  } else {
    doc.text({{"id", std::string(id)}, {"x", svg::num(x)}, {"y", svg::num(baseline)},
              {"font-family", std::string(svg::kSans)}, {"font-size", svg::num(size)},
              {"fill", std::string(colour)}, {"text-anchor", std::string(anchor)},
              {"font-weight", bold ? "bold" : "normal"}},
             content);
  }
}

void polyline(svg::Document& doc, const std::vector<Px>& pts, std::string_view colour, double width,
              std::string_view dash = {}, double opacity = 1.0) {
  if (pts.size() < 2) return;
  if (dash.empty()) {
    doc.element("polyline", {{"points", svg::points(pts)}, {"fill", "none"}, {"stroke", std::string(colour)},
                             {"stroke-width", svg::num(width)}, {"stroke-linejoin", "round"},
                             {"stroke-linecap", "round"}, {"stroke-opacity", svg::num(opacity)}});
  } else {
    doc.element("polyline", {{"points", svg::points(pts)}, {"fill", "none"}, {"stroke", std::string(colour)},
                             {"stroke-width", svg::num(width)}, {"stroke-dasharray", std::string(dash)},
                             {"stroke-opacity", svg::num(opacity)}});
  }
}

void line(svg::Document& doc, Px a, Px b, std::string_view colour, double width, std::string_view id = {}) {
  if (id.empty()) {
    doc.element("line", {{"x1", svg::num(a.first)}, {"y1", svg::num(a.second)}, {"x2", svg::num(b.first)},
                         {"y2", svg::num(b.second)}, {"stroke", std::string(colour)}, {"stroke-width", svg::num(width)}});
  } else {
    doc.element("line", {{"id", std::string(id)}, {"x1", svg::num(a.first)}, {"y1", svg::num(a.second)},
                         {"x2", svg::num(b.first)}, {"y2", svg::num(b.second)}, {"stroke", std::string(colour)},
                         {"stroke-width", svg::num(width)}});
  }
}

// A filled arrowhead at `tip`, pointing along (dx, dy).
void arrowhead(svg::Document& doc, Px tip, double dx, double dy, std::string_view colour, double size = 8) {
  const double n = std::hypot(dx, dy);
  if (!(n > 0)) return;
  const double ux = dx / n;
  const double uy = dy / n;
  const Px left{tip.first - size * ux - 0.45 * size * uy, tip.second - size * uy + 0.45 * size * ux};
  const Px right{tip.first - size * ux + 0.45 * size * uy, tip.second - size * uy - 0.45 * size * ux};
  doc.element("polygon", {{"points", svg::points({tip, left, right})}, {"fill", std::string(colour)}});
}

void dot(svg::Document& doc, std::string_view id, Px at, double radius, std::string_view fill, std::string_view stroke) {
  doc.element("circle", {{"id", std::string(id)}, {"cx", svg::num(at.first)}, {"cy", svg::num(at.second)},
                         {"r", svg::num(radius)}, {"fill", std::string(fill)}, {"stroke", std::string(stroke)},
                         {"stroke-width", "1.2"}});
}

// The legend's short names of the 13 quantities, indexed like kQuantities.
constexpr std::string_view kShortNames[] = {
    "main reflector diameter", "focal length",      "offset angle",           "subreflector diameter",
    "hyperboloid a",           "half interfocal c", "MR half angle at F1",    "feed half angle",
    "eccentricity",            "MR to feed point",  "SR edge angle at MR",    "beam clearance",
    "centre of MR offset",
};
static_assert(std::size(kShortNames) == kQuantities.size());

// The symbol a quantity goes by: the option menu's for the six primary parameters.
std::string_view symbol(const QuantityInfo& q) {
  const auto* p = std::find_if(kParams.begin(), kParams.end(), [&](const ParamInfo& info) { return info.field == q.field; });
  return p == kParams.end() ? q.name : p->symbol;
}

struct Note {
  std::string text;
  bool bad;
};

}  // namespace

std::string design_picture(const Request& r, const Design& d) {
  const DesignGeometry& g = d.g;
  const TracedGeometry t = trace_design(g);
  const Sections sections = trace_sections(g, t);
  CheckReport check;
  check_design(g, r.option, r.unit, check);
  const bool traced = t.fault == TraceFault::kNone;
  const std::string_view unit = r.unit;

  // 1. The extent of what can be drawn, in the model's units.
  double x0 = kInf;
  double y0 = kInf;
  double x1 = -x0;
  double y1 = -y0;
  const auto extend = [&](Vec2 p) {
    if (!finite(p)) return;
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  };
  extend(t.F1);
  extend(t.F2);
  const bool paraboloid = std::isfinite(g.F) && g.F > 0;
  if (paraboloid) extend(t.mr_vertex);
  for (const auto* section : {&sections.main_reflector, &sections.subreflector, &sections.to_vertex}) {
    for (const Vec2 p : *section) extend(p);
  }
  for (const TracedRay& ray : t.rays) {
    for (int k = 0; k < ray.points; ++k) extend(ray.path[static_cast<std::size_t>(k)]);
  }
  double size = std::max(x1 - x0, y1 - y0);
  if (!(size > 0) || !std::isfinite(size)) {
    size = paraboloid ? static_cast<double>(g.F) : 1.0;
    x0 -= size / 2;
    x1 += size / 2;
    y0 -= size / 2;
    y1 += size / 2;
  }
  // The rays run on past the aperture plane; the aperture span is marked just beyond their ends.
  const double ray_end = traced ? t.aperture_x + 0.16 * size : x1;
  x1 = std::max(x1, ray_end);
  const double pad = 0.06 * size;
  x0 -= pad;
  x1 += pad;
  y0 -= pad;
  y1 += pad;

  // 2. The scale: the antenna as large as the drawing's frame allows, room left for the span's text.
  const std::string dm_text = "DM " + value_text(static_cast<double>(g.DM), Dimension::kLength, unit);
  const double dm_room = traced ? 14 + svg::text_width(dm_text, kLabelSize) + 8 : 0;
  const double scale =
      std::min((kDrawWidth - 2 * kDrawInset - dm_room) / (x1 - x0), (kDrawMaxHeight - 2 * kDrawInset) / (y1 - y0));

  // 3. The legend's rows: the option, the four prescribed values, the solved ones, the unit, the key.
  struct Row {
    std::string symbol;
    std::string name;
    std::string value;
    bool heading = false;
    int key = -1;  // a line style of the key, or none
  };
  std::vector<Row> rows;
  rows.push_back({"", "Option " + std::to_string(r.option) + " (" + option_symbols(r.option) + " prescribed)", "", true});
  rows.push_back({"", "prescribed", "", true});
  for (const Param p : option_spec(r.option).prescribed) {
    const ParamInfo& info = param_info(p);
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
      if (kQuantities[i].field != info.field) continue;
      rows.push_back({std::string(info.symbol), std::string(kShortNames[i]),
                      value_text(static_cast<double>(shown(kQuantities[i], g)), kQuantities[i].dimension, unit)});
    }
  }
  rows.push_back({"", "solved", "", true});
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    if (prescribed(r.option, kQuantities[i].field)) continue;
    rows.push_back({std::string(symbol(kQuantities[i])), std::string(kShortNames[i]),
                    value_text(static_cast<double>(shown(kQuantities[i], g)), kQuantities[i].dimension, unit)});
  }
  rows.push_back({"", unit.empty() ? "lengths in the unit of the values given" : "lengths in " + std::string(unit), ""});
  rows.push_back({"", "", ""});
  rows.push_back({"", "main reflector", "", false, 0});
  rows.push_back({"", "paraboloid on to its vertex", "", false, 1});
  rows.push_back({"", "subreflector", "", false, 2});
  rows.push_back({"", "feed rays: edge, central", "", false, 3});
  rows.push_back({"", "paraboloid and subreflector axes", "", false, 4});
  const double legend_height = static_cast<double>(rows.size()) * kLegendRow + 14;

  // 4. The frame of the drawing, and the antenna centred in it.
  const double antenna_width = (x1 - x0) * scale;
  const double antenna_height = (y1 - y0) * scale;
  const double frame_height = std::max(antenna_height + 2 * kDrawInset, legend_height);
  const double left = kDrawLeft + kDrawInset + (kDrawWidth - 2 * kDrawInset - dm_room - antenna_width) / 2;
  const double top = kDrawTop + (frame_height - antenna_height) / 2;
  const Frame at(x0, y1, scale, left, top);
  const Box frame{kDrawLeft, kDrawTop, kDrawLeft + kDrawWidth, kDrawTop + frame_height};

  // 5. The notes: what is not drawn and why, the warnings, the failed checks.
  std::vector<Note> notes;
  if (!traced) {
    std::vector<std::string> missing;
    if (sections.main_reflector.empty()) missing.emplace_back("the main reflector");
    if (sections.subreflector.empty()) missing.emplace_back("the subreflector");
    const bool started = std::any_of(t.rays.begin(), t.rays.end(), [](const TracedRay& ray) { return ray.points > 1; });
    missing.emplace_back(started ? "the feed's rays beyond where they stop" : "the feed's rays");
    missing.emplace_back("the aperture and its span DM");
    missing.emplace_back("the beam clearance");
    std::string s = "Not drawn: ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
      if (i > 0) s += i + 1 == missing.size() ? " and " : ", ";
      s += missing[i];
    }
    notes.push_back({s + ". The rays could not be traced: " + trace_fault_text(t.fault) + ".", true});
    if (!sections.main_reflector.empty() && !sections.mr_traced) {
      notes.push_back({"The main reflector is drawn between the directions THO \u2212 THS and THO + THS at which the "
                       "design says F1 sees its edges.",
                       false});
    }
  }
  const bool into_beam = g.CLR < 0 || (traced && t.clearance < 0);
  if (traced && into_beam) {
    bool failed = false;
    for (const CheckResult& c : check.results) failed = failed || (c.name == "clearance" && !c.pass);
    notes.push_back({"The beam clearance is negative: the subreflector's upper edge reaches " +
                         value_text(-static_cast<double>(g.CLR), Dimension::kLength, unit) +
                         " into the beam that leaves the lower main reflector edge" +
                         (failed ? "." : ", less than the root search's tolerance leaves a sound design."),
                     failed});
  }
  // The quantities that are not finite are named by the failed checks below.
  const std::vector<std::string> warnings = warning_texts(d, false);
  std::transform(warnings.begin(), warnings.end(), std::back_inserter(notes), [](const std::string& w) {
    return Note{"Warning from the root finder: " + w + " (where the dialogue would pause).", true};
  });
  if (!check.pass()) {
    std::string s = "The design fails " + std::to_string(check.failed) + " of " + std::to_string(check.results.size()) +
                    " checks:";
    std::string said;
    for (const CheckResult& c : check.results) {
      if (c.pass || c.message == said) continue;
      s += " " + c.message + ";";
      said = c.message;
    }
    s.back() = '.';
    notes.push_back({s, true});
  } else {
    notes.push_back({"The design passes every check of --check: the traced rays leave parallel to the axis, in "
                     "phase, across DM.",
                     false});
  }
  std::vector<std::pair<std::string, bool>> note_lines;
  for (const Note& n : notes) {
    const std::vector<std::string> lines = svg::wrap(n.text, kWidth - 2 * kMargin, kNoteSize);
    std::transform(lines.begin(), lines.end(), std::back_inserter(note_lines),
                   [&](const std::string& l) { return std::pair{l, n.bad}; });
  }
  const double scale_top = frame.y1 + 16;
  const double notes_top = scale_top + 46;
  const double height = notes_top + static_cast<double>(note_lines.size()) * 17 + kMargin;

  // 6. The drawing.
  svg::Document doc("Open Cassegrain antenna, option " + std::to_string(r.option) + ": cross-section in the plane of symmetry");
  doc.element("rect", {{"x", "0"}, {"y", "0"}, {"width", svg::num(kWidth)}, {"height", svg::num(height)}, {"fill", "#ffffff"}});
  doc.comment("Model coordinates in the plane of symmetry: origin at F1, x along the paraboloid axis from its "
              "vertex towards the aperture, y towards the main reflector's offset; drawn at " +
              svg::num(scale) + " px per length unit, y upwards.");
  text(doc, kMargin, kTitleBaseline,
       "Open Cassegrain antenna, option " + std::to_string(r.option) + ": cross-section in the plane of symmetry, to scale",
       kTitleSize, kInk, "start", true);
  doc.element("rect", {{"x", svg::num(frame.x0)}, {"y", svg::num(frame.y0)}, {"width", svg::num(kDrawWidth)},
                       {"height", svg::num(frame_height)}, {"fill", "#fbfbfd"}, {"stroke", "#d5d8de"}, {"stroke-width", "1"}});

  Labels labels(Box{frame.x0 + 4, frame.y0 + 4, frame.x1 - 4, frame.y1 - 4});
  const auto px_line = [&](const std::vector<Vec2>& pts) {
    std::vector<Px> out;
    out.reserve(pts.size());
    for (const Vec2 p : pts) {
      if (finite(p)) out.push_back(at(p));
    }
    return out;
  };

  // The paraboloid axis, across the drawing; the subreflector axis from F1 to F2.
  if (paraboloid || traced) {
    const std::vector<Px> axis = {at(Vec2{x0 + pad / 2, 0}), at(Vec2{x1 - pad / 2, 0})};
    polyline(doc, axis, kAxisColour, 1, kAxisDash);
    labels.keep_off(axis);
  }
  if (finite(t.F2)) {
    const std::vector<Px> axis = {at(t.F1), at(t.F2)};
    polyline(doc, axis, kAxisColour, 1, kAxisDash);
    labels.keep_off(axis);
  }
  // The paraboloid on from the reflector to its vertex.
  const std::vector<Px> to_vertex = px_line(sections.to_vertex);
  polyline(doc, to_vertex, kMainColour, 1.4, "6,5", 0.55);
  labels.keep_off(to_vertex);

  // The rays: from F2 to the subreflector, to the main reflector, to the aperture plane and on.
  for (std::size_t k = 0; k < t.rays.size(); ++k) {
    const TracedRay& ray = t.rays[k];
    std::vector<Vec2> path(ray.path.begin(), ray.path.begin() + ray.points);
    if (ray.points == 4) path.push_back(Vec2{ray_end, ray.path[3].y});
    const std::vector<Px> pts = px_line(path);
    const bool central = k == static_cast<std::size_t>(kCentralRay);
    polyline(doc, pts, kRayColour, central ? 1.1 : 1.4, central ? "5,3" : "");
    labels.keep_off(pts);
    if (ray.points == 4 && pts.size() >= 2) arrowhead(doc, pts.back(), 1, 0, kRayColour);
  }

  // The aperture plane between the edge rays, and the span DM beyond the rays' ends.
  std::optional<Px> aperture_foot;
  if (traced) {
    const Px lower = at(t.rays[kLowerRay].path[3]);
    const Px upper = at(t.rays[kUpperRay].path[3]);
    doc.element("line", {{"id", "aperture"}, {"x1", svg::num(lower.first)}, {"y1", svg::num(lower.second)},
                         {"x2", svg::num(upper.first)}, {"y2", svg::num(upper.second)}, {"stroke", std::string(kMuted)},
                         {"stroke-width", "1"}, {"stroke-dasharray", "2,3"}});
    labels.keep_off({lower, upper});
    const double x = at(Vec2{ray_end, 0}).first + 12;
    const Px a{x, lower.second};
    const Px b{x, upper.second};
    line(doc, a, b, kInk, 1.1);
    arrowhead(doc, a, 0, 1, kInk, 7);
    arrowhead(doc, b, 0, -1, kInk, 7);
    for (const Px& end : {a, b}) line(doc, Px{end.first - 5, end.second}, Px{end.first + 5, end.second}, kInk, 1);
    const double mid = (a.second + b.second) / 2;
    text(doc, x + 7, mid + 0.35 * kLabelSize, dm_text, kLabelSize, kInk);
    labels.taken(Box{x + 7, mid - 0.43 * kLabelSize, x + 7 + svg::text_width(dm_text, kLabelSize), mid + 0.61 * kLabelSize});
    labels.keep_off({a, b});
    aperture_foot = lower.second > upper.second ? lower : upper;
  }

  // The reflectors, their edges, and the foci.
  const std::vector<Px> main_reflector = px_line(sections.main_reflector);
  const std::vector<Px> subreflector = px_line(sections.subreflector);
  polyline(doc, main_reflector, kMainColour, 3.2);
  polyline(doc, subreflector, kSubColour, 3.2);
  labels.keep_off(main_reflector);
  labels.keep_off(subreflector);
  if (sections.main_reflector.size() >= 2) {
    dot(doc, "mr-lower-edge", at(sections.main_reflector.front()), 3.6, kMainColour, "#ffffff");
    dot(doc, "mr-upper-edge", at(sections.main_reflector.back()), 3.6, kMainColour, "#ffffff");
  }
  if (sections.subreflector.size() >= 2) {
    dot(doc, "sr-lower-edge", at(sections.subreflector.front()), 3.2, kSubColour, "#ffffff");
    dot(doc, "sr-upper-edge", at(sections.subreflector.back()), 3.2, kSubColour, "#ffffff");
  }
  if (paraboloid && finite(t.mr_vertex)) {
    const Px v = at(t.mr_vertex);
    dot(doc, "paraboloid-vertex", v, 2.6, kMainColour, kMainColour);
    labels.keep_off(v, 4);
  }
  const Px f1 = at(t.F1);
  dot(doc, "F1", f1, 4.2, "#ffffff", kInk);
  line(doc, Px{f1.first - 2.8, f1.second}, Px{f1.first + 2.8, f1.second}, kInk, 1.2);
  line(doc, Px{f1.first, f1.second - 2.8}, Px{f1.first, f1.second + 2.8}, kInk, 1.2);
  labels.keep_off(f1, 5);
  std::optional<Px> f2;
  if (finite(t.F2)) {
    f2 = at(t.F2);
    dot(doc, "F2", *f2, 4.6, kInk, kInk);
    labels.keep_off(*f2, 5);
  }

  // The beam clearance, where it is smallest: from the subreflector's upper edge across to the
  // beam that leaves the lower main reflector edge; red when the subreflector reaches into it.
  std::optional<Px> clearance_at;
  std::string clearance_text;
  if (traced) {
    const Px edge = at(t.sr_upper);
    const Px beam = at(Vec2{t.sr_upper.x, t.mr_lower.y});
    const std::string_view colour = into_beam ? kBad : kGood;
    line(doc, edge, beam, colour, 2.2);
    for (const Px& end : {edge, beam}) line(doc, Px{end.first - 4, end.second}, Px{end.first + 4, end.second}, colour, 1.4);
    clearance_at = Px{edge.first, (edge.second + beam.second) / 2};
    clearance_text = "clearance " + svg::significant(static_cast<double>(g.CLR), 3) +
                     (unit.empty() ? "" : " " + std::string(unit));
  }

  // The labels, the most needed first.
  struct Wanted {
    std::optional<Px> anchor;
    std::string content;
    std::string_view colour;
    double size;
    std::size_t reach = 6;  // how far from its point the label may go (see Labels::place)
  };
  const auto middle = [](const std::vector<Px>& pts) { return pts.empty() ? std::optional<Px>{} : pts[pts.size() / 2]; };
  std::optional<Px> vertex;
  if (paraboloid && finite(t.mr_vertex)) vertex = at(t.mr_vertex);
  std::optional<Px> axis_end;
  if (paraboloid || traced) axis_end = at(Vec2{x1 - pad, 0});
  const Wanted wanted[] = {
      {f1, "F1", kInk, kLabelSize},
      {f2, "F2 (feed)", kInk, kLabelSize},
      {clearance_at, clearance_text, into_beam ? kBad : kGood, kLabelSize},
      {middle(main_reflector), "main reflector", kMainColour, kLabelSize},
      {middle(subreflector), "subreflector", kSubColour, kLabelSize},
      {vertex, "vertex", kMainColour, 12},
      {aperture_foot, "aperture plane", kMuted, 11, 2},
      {axis_end, "paraboloid axis", kMuted, 11, 2},
  };
  for (const Wanted& w : wanted) {
    if (!w.anchor || w.content.empty()) continue;
    const double width = svg::text_width(w.content, w.size);
    const auto placed = labels.place(*w.anchor, width, w.size, w.reach);
    if (!placed) continue;
    if (placed->far) line(doc, *w.anchor, placed->near, kMuted, 0.8);
    text(doc, placed->x, placed->baseline, w.content, w.size, w.colour);
  }

  // 7. The legend.
  double y = kDrawTop + 16;
  const double value_right = kLegendLeft + kLegendWidth;
  for (const Row& row : rows) {
    if (row.key >= 0) {
      const double ly = y - 4;
      const Px a{kLegendLeft + 4, ly};
      const Px b{kLegendLeft + 34, ly};
      switch (row.key) {
        case 0:
          polyline(doc, {a, b}, kMainColour, 3.2);
          break;
        case 1:
          polyline(doc, {a, b}, kMainColour, 1.4, "6,5", 0.55);
          break;
        case 2:
          polyline(doc, {a, b}, kSubColour, 3.2);
          break;
        case 3:
          polyline(doc, {a, Px{kLegendLeft + 17, ly}}, kRayColour, 1.4);
          polyline(doc, {Px{kLegendLeft + 21, ly}, b}, kRayColour, 1.1, "5,3");
          break;
        default:
          polyline(doc, {a, b}, kAxisColour, 1, kAxisDash);
          break;
      }
      text(doc, kLegendLeft + 44, y, row.name, kLegendSize, kInk);
    } else if (row.heading) {
      text(doc, kLegendLeft, y, row.name, kLegendSize, kInk, "start", true);
    } else if (row.symbol.empty()) {
      text(doc, kLegendLeft, y, row.name, kLegendSize, kMuted);
    } else {
      text(doc, kLegendLeft + 6, y, row.symbol, kLegendSize, kInk, "start", true);
      text(doc, kLegendLeft + 54, y, row.name, kLegendSize, kMuted);
      text(doc, value_right, y, row.value, kLegendSize, kInk, "end");
    }
    y += kLegendRow;
  }

  // 8. The scale bar: a round length of about a fifth of the antenna.
  const double bar = round_length(0.22 * size);
  const double bar_left = kDrawLeft + 6;
  const double bar_y = scale_top + 8;
  const Px bar_a{bar_left, bar_y};
  const Px bar_b{bar_left + bar * scale, bar_y};
  line(doc, bar_a, bar_b, kInk, 2.2, "scale-bar");
  for (const Px& end : {bar_a, bar_b}) line(doc, Px{end.first, end.second - 5}, Px{end.first, end.second + 5}, kInk, 1.4);
  const std::string bar_text = svg::significant(bar, 6);
  const std::string bar_label = unit.empty() ? bar_text : bar_text + " " + std::string(unit);
  text(doc, (bar_a.first + bar_b.first) / 2, bar_y + 20, bar_label, 12, kInk, "middle", false, "scale-label");

  // 9. The notes.
  double ny = notes_top;
  for (const auto& [content, bad] : note_lines) {
    text(doc, kMargin, ny, content, kNoteSize, bad ? kBad : kMuted);
    ny += 17;
  }
  return doc.finish(kWidth, height);
}

}  // namespace ombrelta::cli

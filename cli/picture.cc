#include "cli/picture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/check.h"
#include "cli/labels.h"
#include "cli/output.h"
#include "cli/parameters.h"
#include "cli/performance.h"
#include "cli/quantities.h"
#include "cli/svg.h"
#include "cli/vec.h"
#include "geometry/options.h"
#include "geometry/raytrace.h"
#include "lexical/number_text.h"

namespace ombrelta::cli {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDegree = std::numbers::pi / 180;

// The page: a title, the drawing on the left, the legend on the right, the scale bar under the
// drawing and the notes at the bottom.
constexpr double kWidth = 1100;
constexpr double kMargin = 20;
constexpr double kTitleBaseline = 34;
constexpr double kDrawLeft = kMargin;
constexpr double kDrawTop = 54;
constexpr double kDrawWidth = 750;
constexpr double kDrawMaxHeight = 660;
constexpr double kDrawInset = 14;    // between the frame and the antenna
constexpr double kBelowRoom = 40;    // under the antenna, for the dimension F
constexpr double kLegendLeft = kDrawLeft + kDrawWidth + 18;
constexpr double kLegendWidth = kWidth - kMargin - kLegendLeft;
constexpr double kLegendRow = 18;

constexpr double kTitleSize = 17;
constexpr double kLabelSize = 13;
constexpr double kDimensionSize = 12;
constexpr double kLegendSize = 12.5;
constexpr double kNoteSize = 12.5;

using svg::kInk;
using svg::kMuted;
constexpr std::string_view kMainColour = "#1f4e9c";
constexpr std::string_view kSubColour = "#8a2f8f";
constexpr std::string_view kRayColour = "#e07b18";
constexpr std::string_view kAxisColour = "#8c8c8c";
constexpr std::string_view kDimensionColour = "#404040";
constexpr std::string_view kBad = "#d11f1f";
constexpr std::string_view kGood = "#2a7d3a";
constexpr std::string_view kAxisDash = "14,4,2,4";

const svg::Stroke kMainStroke{kMainColour, 3.2};
const svg::Stroke kToVertexStroke{kMainColour, 1.4, "6,5", 0.55};
const svg::Stroke kSubStroke{kSubColour, 3.2};
const svg::Stroke kEdgeRayStroke{kRayColour, 1.4};
const svg::Stroke kCentralRayStroke{kRayColour, 1.1, "5,3"};
const svg::Stroke kAxisStroke{kAxisColour, 1, kAxisDash};
const svg::Stroke kDimensionStroke{kDimensionColour, 0.9};
const svg::Stroke kGuideStroke{kAxisColour, 0.8, "1.5,2.5"};
const svg::Stroke kHornStroke{kInk, 3.6};
const svg::Stroke kHornBlockingStroke{kBad, 3.6};

// A quantity's value for the legend and the labels: five significant digits, the unit after it.
std::string value_text(double v, Dimension dimension, std::string_view unit, int digits = 5) {
  if (std::isnan(v)) return "not a number";
  if (std::isinf(v)) return v > 0 ? "infinite" : "minus infinite";
  std::string s = significant(v, digits);
  if (s == "-0") s = "0";
  if (dimension == Dimension::kAngle) return s + "\u00B0";
  if (dimension == Dimension::kLength && !unit.empty()) s.append(" ").append(unit);
  return s;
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

Px plus(Px a, double s, Px d) { return {a.first + s * d.first, a.second + s * d.second}; }
double distance(Px a, Px b) { return std::hypot(b.first - a.first, b.second - a.second); }
// The unit vector from a towards b.
Px towards(Px a, Px b) {
  const double n = distance(a, b);
  return n > 0 ? Px{(b.first - a.first) / n, (b.second - a.second) / n} : Px{0, 0};
}
// The direction at `angle` (radians, anticlockwise as seen on the page) from `d`.
Px turned(Px d, double angle) {
  // On the page y runs down, so anticlockwise is a turn by −angle in page coordinates.
  return {d.first * std::cos(angle) + d.second * std::sin(angle), -d.first * std::sin(angle) + d.second * std::cos(angle)};
}

void dot(svg::Document& doc, std::string_view id, Px at, double radius, std::string_view fill, std::string_view stroke) {
  svg::circle(doc, at, radius, fill, stroke, 1.2, id);
}

// A dimension between a and b: a thin line with an arrowhead at either end, and short extension
// lines from the points it measures (`from_a`, `from_b`) to its ends. The line is kept off by
// the labels.
void dimension(svg::Document& doc, Labels& labels, Px a, Px b, std::optional<Px> from_a, std::optional<Px> from_b,
               std::string_view id) {
  svg::line(doc, a, b, kDimensionStroke, id);
  svg::arrowhead(doc, a, {a.first - b.first, a.second - b.second}, kDimensionColour, 6);
  svg::arrowhead(doc, b, {b.first - a.first, b.second - a.second}, kDimensionColour, 6);
  labels.keep_off({a, b});
  for (const auto& [from, to] : {std::pair{from_a, a}, std::pair{from_b, b}}) {
    if (!from) continue;
    // From 3 px off the point to 4 px beyond the dimension line.
    const Px d = towards(*from, to);
    const double n = distance(*from, to);
    if (n < 6) continue;
    const std::vector<Px> extension = {plus(*from, 3, d), plus(to, 4, d)};
    svg::line(doc, extension[0], extension[1], svg::Stroke{kDimensionColour, 0.6});
    labels.keep_off(extension);
  }
}

// An arc about `centre` of `radius` pixels from direction `from` turning anticlockwise (on the
// page) by `angle` radians, as points.
std::vector<Px> arc(Px centre, double radius, Px from, double angle) {
  std::vector<Px> pts;
  const double steps = std::fabs(angle) * radius / 3;  // a point every 3 px
  const int n = std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 6.0, 2000.0)) : 6;
  for (int k = 0; k <= n; ++k) pts.push_back(plus(centre, radius, turned(from, angle * k / n)));
  return pts;
}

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
  check_design(g, t, r.solver == Solver::kComplete ? 0 : r.option, r.unit, check,
               r.solver == Solver::kComplete ? r.margin : 0, &d.performance);
  // The feed horn, with --horn, of a design whose F2 is known: a segment at F2 across the feed axis.
  std::optional<HornDrawing> horn;
  if (r.performance.horn_diameter && finite(t.F2)) horn = horn_drawing(d.wide(), *r.performance.horn_diameter);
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
  if (horn) {
    extend(horn->lower_end);
    extend(horn->upper_end);
  }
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
  // The rays run on past the aperture plane and past everything else drawn, so that the span DM,
  // marked just beyond their ends, crosses none of them.
  const double ray_end = traced ? std::max(t.aperture_x + 0.16 * size, x1 + 0.06 * size) : x1;
  x1 = std::max(x1, ray_end);
  const double pad = 0.06 * size;
  x0 -= pad;
  x1 += pad;
  y0 -= pad;
  y1 += pad;

  // 2. The scale: the antenna as large as the drawing's frame allows, room left for the span's
  //    text on the right and for the dimension F below. Both fits must hold: the smaller.
  const std::string dm_text = "DM " + value_text(dbl(g.DM), Dimension::kLength, unit);
  const double dm_room = traced ? 14 + svg::text_width(dm_text, kLabelSize) + 8 : 0;
  const double below_room = paraboloid ? kBelowRoom : 0;
  const double scale = std::min((kDrawWidth - 2 * kDrawInset - dm_room) / (x1 - x0),
                                (kDrawMaxHeight - 2 * kDrawInset - below_room) / (y1 - y0));

  // 3. The legend's rows: the option, the four prescribed values, the solved ones, the unit, the key.
  struct Row {
    std::string symbol;
    std::string name;
    std::string value;
    bool heading = false;
    int key = -1;  // a line style of the key, or none
  };
  std::vector<Row> rows;
  std::string heading = r.option != 0 ? "Option " + std::to_string(r.option) + " (" + given_symbols(r) + " prescribed)"
                                      : given_symbols(r) + " prescribed";
  if (d.solutions > 1) heading += ", solution " + std::to_string(d.solution) + " of " + std::to_string(d.solutions);
  rows.push_back({"", heading, "", true});
  rows.push_back({"", "prescribed", "", true});
  for (const Param p : r.params) {
    const ParamInfo& info = param_info(p);
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
      if (kQuantities[i].field != info.field) continue;
      rows.push_back({std::string(info.symbol), std::string(kQuantityWords[i].short_name),
                      value_text(dbl(shown(kQuantities[i], g)), kQuantities[i].dimension, unit)});
    }
  }
  rows.push_back({"", "solved", "", true});
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    if (prescribed(r, kQuantities[i].field)) continue;
    rows.push_back({std::string(symbol(kQuantities[i])), std::string(kQuantityWords[i].short_name),
                    value_text(dbl(shown(kQuantities[i], g)), kQuantities[i].dimension, unit)});
  }
  rows.push_back({"", unit.empty() ? "lengths in the unit of the values given" : "lengths in " + std::string(unit), ""});
  rows.push_back({"", "", ""});
  rows.push_back({"", "main reflector", "", false, 0});
  rows.push_back({"", "paraboloid on to its vertex", "", false, 1});
  rows.push_back({"", "subreflector", "", false, 2});
  rows.push_back({"", "feed rays: edge, central", "", false, 3});
  rows.push_back({"", "paraboloid and subreflector axes", "", false, 4});
  rows.push_back({"", "dimensions and angles", "", false, 5});
  if (horn) rows.push_back({"", "feed horn (red: in the beam)", "", false, 6});
  const double legend_height = static_cast<double>(rows.size()) * kLegendRow + 14;

  // 4. The frame of the drawing, and the antenna centred in it.
  const double antenna_width = (x1 - x0) * scale;
  const double antenna_height = (y1 - y0) * scale;
  const double frame_height = std::max(antenna_height + below_room + 2 * kDrawInset, legend_height);
  const double left = kDrawLeft + kDrawInset + (kDrawWidth - 2 * kDrawInset - dm_room - antenna_width) / 2;
  const double top = kDrawTop + (frame_height - antenna_height - below_room) / 2;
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
  // The complete solver's clearance is its margin to double rounding (some 1e-16 of F): a
  // clearance of −3e-17 is a subreflector on the beam's edge, not in it; and the trace, made from
  // the float record, measures it to float rounding (kTraceLength of F). The dialogue's designs
  // carry their root search's shortfall, which the note below weighs against --check.
  const double F = std::fabs(dbl(g.F));
  const double rounding = d.complete() ? 1e-12 * F : 0.0;
  const double traced_rounding = d.complete() ? kTraceLength * F : 0.0;
  const bool into_beam = dbl(g.CLR) < -rounding || (traced && t.clearance < -traced_rounding);
  if (traced && into_beam) {
    const bool failed = !check[CheckId::kClearance].pass;
    notes.push_back({"The beam clearance is negative: the subreflector's upper edge reaches " +
                         value_text(-dbl(g.CLR), Dimension::kLength, unit) +
                         " into the beam that leaves the lower main reflector edge" +
                         (failed ? "." : ", less than the root search's tolerance leaves a sound design."),
                     failed});
  }
  // The antenna figures' warnings (F2 in the beam, the horn's shadow, the sizes in wavelengths...).
  if (physical(d.wide())) {
    const std::vector<std::string> warnings = performance_warnings(d.performance, d.wide(), unit);
    std::transform(warnings.begin(), warnings.end(), std::back_inserter(notes),
                   [](const std::string& w) { return Note{"Antenna: " + w + ".", false}; });
  }
  if (horn) {
    notes.push_back({"The feed horn, " + value_text(*r.performance.horn_diameter, Dimension::kLength, unit) +
                         " across, is drawn to scale at F2 across the feed axis" +
                         (horn->blocks ? ", red where it stands in the main reflector's beam." : ", clear of the beam."),
                     false});
  }
  // The quantities that are not finite are named by the failed checks below.
  const std::vector<std::string> warnings = warning_texts(d, false);
  std::transform(warnings.begin(), warnings.end(), std::back_inserter(notes), [](const std::string& w) {
    return Note{"Warning from the root finder: " + w + " (where the dialogue would pause).", true};
  });
  if (!check.pass()) {
    // The root cause first, then what else fails; the checks not made are counted, their reason
    // being the trace's fault said above.
    std::string s = "The design fails " + std::to_string(check.failed) + " of the " +
                    std::to_string(check.results.size()) + " checks of --check";
    if (check.unmeasured > 0) s += ", and " + std::to_string(check.unmeasured) + " could not be made";
    s += ": " + check.cause;
    for (const CheckResult& c : check.results) {
      if (c.pass || !c.measured) continue;
      std::string_view m = c.message;
      if (m.starts_with(check.cause)) m.remove_prefix(check.cause.size());
      while (m.starts_with("; ")) m.remove_prefix(2);
      if (!m.empty()) s.append("; ").append(m);
    }
    notes.push_back({s + ".", true});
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
  svg::Document doc("Open Cassegrain antenna, " + title_set(r) + ": cross-section in the plane of symmetry");
  svg::rect(doc, 0, 0, kWidth, height, "#ffffff");
  doc.comment("Model coordinates in the plane of symmetry: origin at F1, x along the paraboloid axis from its "
              "vertex towards the aperture, y towards the main reflector's offset; drawn at " +
              svg::num(scale) + " px per length unit, y upwards.");
  svg::text(doc, {kMargin, kTitleBaseline},
            "Open Cassegrain antenna, " + title_set(r) + ": cross-section in the plane of symmetry, to scale",
            {kTitleSize, kInk, "start", true});
  svg::rect(doc, frame.x0, frame.y0, kDrawWidth, frame_height, "#fbfbfd", "#d5d8de", 1, "frame");

  Labels labels(Box{frame.x0 + 4, frame.y0 + 4, frame.x1 - 4, frame.y1 - 4});
  const auto px_line = [&](const std::vector<Vec2>& pts) {
    std::vector<Px> out;
    out.reserve(pts.size());
    for (const Vec2 p : pts) {
      if (finite(p)) out.push_back(at(p));
    }
    return out;
  };
  // The lowest point drawn so far, on the page, for the dimension F under it all.
  double lowest = -kInf;
  const auto drawn = [&](const std::vector<Px>& pts) {
    for (const Px& p : pts) lowest = std::max(lowest, p.second);
    labels.keep_off(pts);
  };

  // The paraboloid axis, across the drawing; the subreflector axis from F1 to F2.
  if (paraboloid || traced) {
    const std::vector<Px> axis = {at(Vec2{x0 + pad / 2, 0}), at(Vec2{x1 - pad / 2, 0})};
    svg::polyline(doc, axis, kAxisStroke);
    drawn(axis);
  }
  if (finite(t.F2)) {
    const std::vector<Px> axis = {at(t.F1), at(t.F2)};
    svg::polyline(doc, axis, kAxisStroke);
    drawn(axis);
  }
  // The paraboloid on from the reflector to its vertex.
  const std::vector<Px> to_vertex = px_line(sections.to_vertex);
  svg::polyline(doc, to_vertex, kToVertexStroke, "to-vertex");
  drawn(to_vertex);

  // The rays: from F2 to the subreflector, to the main reflector, to the aperture plane and on.
  for (std::size_t k = 0; k < t.rays.size(); ++k) {
    const TracedRay& ray = t.rays[k];
    std::vector<Vec2> path(ray.path.begin(), ray.path.begin() + ray.points);
    if (ray.points == 4) path.push_back(Vec2{ray_end, ray.path[3].y});
    const std::vector<Px> pts = px_line(path);
    const bool central = k == static_cast<std::size_t>(kCentralRay);
    svg::polyline(doc, pts, central ? kCentralRayStroke : kEdgeRayStroke);
    drawn(pts);
    if (ray.points == 4 && pts.size() >= 2) svg::arrowhead(doc, pts.back(), {1, 0}, kRayColour, 8);
  }

  // The aperture plane between the edge rays, and the span DM beyond the rays' ends.
  std::vector<Px> aperture_line;
  if (traced) {
    const Px lower = at(t.rays[kLowerRay].path[3]);
    const Px upper = at(t.rays[kUpperRay].path[3]);
    svg::line(doc, lower, upper, svg::Stroke{kMuted, 1, "2,3"}, "aperture");
    aperture_line = {lower, upper};
    labels.keep_off(aperture_line);
    const double x = at(Vec2{ray_end, 0}).first + 12;
    const Px a{x, lower.second};
    const Px b{x, upper.second};
    svg::line(doc, a, b, svg::Stroke{kInk, 1.1}, "dimension-DM");
    svg::arrowhead(doc, a, {0, 1}, kInk, 7);
    svg::arrowhead(doc, b, {0, -1}, kInk, 7);
    for (const Px& end : {a, b}) svg::line(doc, Px{end.first - 5, end.second}, Px{end.first + 5, end.second}, {kInk, 1});
    const double mid = (a.second + b.second) / 2;
    svg::text(doc, {x + 7, mid + 0.35 * kLabelSize}, dm_text, {kLabelSize, kInk});
    labels.taken(text_box(x + 7, mid + 0.35 * kLabelSize, svg::text_width(dm_text, kLabelSize), kLabelSize));
    labels.keep_off({a, b});
  }

  // The reflectors, their edges, and the foci.
  const std::vector<Px> main_reflector = px_line(sections.main_reflector);
  const std::vector<Px> subreflector = px_line(sections.subreflector);
  svg::polyline(doc, main_reflector, kMainStroke);
  svg::polyline(doc, subreflector, kSubStroke);
  drawn(main_reflector);
  drawn(subreflector);
  if (sections.main_reflector.size() >= 2) {
    dot(doc, "mr-lower-edge", at(sections.main_reflector.front()), 3.6, kMainColour, "#ffffff");
    dot(doc, "mr-upper-edge", at(sections.main_reflector.back()), 3.6, kMainColour, "#ffffff");
  }
  if (sections.subreflector.size() >= 2) {
    dot(doc, "sr-lower-edge", at(sections.subreflector.front()), 3.2, kSubColour, "#ffffff");
    dot(doc, "sr-upper-edge", at(sections.subreflector.back()), 3.2, kSubColour, "#ffffff");
  }
  std::optional<Px> vertex;
  if (paraboloid && finite(t.mr_vertex)) {
    vertex = at(t.mr_vertex);
    dot(doc, "paraboloid-vertex", *vertex, 2.6, kMainColour, kMainColour);
    labels.keep_off(*vertex, 4);
  }
  const Px f1 = at(t.F1);
  dot(doc, "F1", f1, 4.2, "#ffffff", kInk);
  svg::line(doc, Px{f1.first - 2.8, f1.second}, Px{f1.first + 2.8, f1.second}, {kInk, 1.2});
  svg::line(doc, Px{f1.first, f1.second - 2.8}, Px{f1.first, f1.second + 2.8}, {kInk, 1.2});
  labels.keep_off(f1, 5);
  std::optional<Px> f2;
  if (horn) {
    // The horn across the feed axis, and over it in red the part inside the beam.
    const std::vector<Px> section = {at(horn->lower_end), at(horn->upper_end)};
    svg::polyline(doc, section, kHornStroke, "horn");
    labels.keep_off(section);
    if (horn->blocks) svg::polyline(doc, {at(horn->blocked_from), at(horn->blocked_to)}, kHornBlockingStroke, "horn-blocking");
  }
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
    svg::line(doc, edge, beam, {colour, 2.2});
    labels.keep_off({edge, beam});
    for (const Px& end : {edge, beam}) {
      svg::line(doc, Px{end.first - 4, end.second}, Px{end.first + 4, end.second}, {colour, 1.4});
    }
    clearance_at = Px{edge.first, (edge.second + beam.second) / 2};
    clearance_text = "clearance " + significant(dbl(g.CLR), 3) + (unit.empty() ? "" : " " + std::string(unit));
  }

  // The labels, and the dimensions and angles that carry one, the most needed first. Each
  // dimension and arc is drawn before the labels are placed, so that none is put across it.
  struct Wanted {
    std::optional<Px> anchor;
    std::string content;
    std::string_view colour;
    double size;
    std::size_t reach = Labels::kReach;  // how far from its point the label may go
  };
  std::vector<Wanted> wanted;
  const auto middle = [](const std::vector<Px>& pts) { return pts.empty() ? std::optional<Px>{} : pts[pts.size() / 2]; };
  const auto length_text = [&](std::string_view name, float v) {
    return std::string(name) + " " + value_text(dbl(v), Dimension::kLength, unit, 4);
  };
  const auto angle_text = [&](std::string_view name, float v) {
    return std::string(name) + " " + value_text(dbl(v) / kDegree, Dimension::kAngle, unit, 4);
  };

  // The focal length F, under everything, from the vertex to F1.
  if (vertex) {
    const double y = std::max(lowest, f1.second) + 18;
    const Px a{vertex->first, y};
    const Px b{f1.first, y};
    dimension(doc, labels, a, b, *vertex, f1, "dimension-F");
    // Its value under its middle, where nothing else is drawn.
    const std::string content = length_text("F", g.F);
    const double width = svg::text_width(content, kDimensionSize);
    const double x = (a.first + b.first) / 2 - width / 2;
    const double baseline = y + 4 + 0.78 * kDimensionSize;
    svg::text(doc, {x, baseline}, content, {kDimensionSize, kDimensionColour});
    labels.taken(text_box(x, baseline, width, kDimensionSize));
  }
  // The subreflector chord DS, beside it on the side away from the feed.
  if (traced) {
    const Px lower = at(t.sr_lower);
    const Px upper = at(t.sr_upper);
    Px normal{-(upper.second - lower.second), upper.first - lower.first};
    const double n = std::hypot(normal.first, normal.second);
    if (n > 8) {
      normal = {normal.first / n, normal.second / n};
      const Px mid{(lower.first + upper.first) / 2, (lower.second + upper.second) / 2};
      const Px feed = f2.value_or(mid);
      if ((feed.first - mid.first) * normal.first + (feed.second - mid.second) * normal.second > 0) {
        normal = {-normal.first, -normal.second};
      }
      // Clear of the subreflector's bulge, which lies towards F1, away from the feed.
      double bulge = 0;
      for (const Px& p : subreflector) {
        bulge = std::max(bulge, (p.first - lower.first) * normal.first + (p.second - lower.second) * normal.second);
      }
      const double offset = bulge + 12;
      const Px a = plus(lower, offset, normal);
      const Px b = plus(upper, offset, normal);
      dimension(doc, labels, a, b, lower, upper, "dimension-Ds");
      wanted.push_back({plus(mid, offset, normal), length_text("Ds", g.DS), kDimensionColour, kDimensionSize});
    }
  }
  // The feed's distance DISTM from the main reflector along the subreflector axis, beside the
  // axis on the side where it crosses fewer lines.
  if (traced && f2 && finite(t.mr_on_axis)) {
    const Px foot = at(t.mr_on_axis);
    const Px along = towards(*f2, foot);
    if (distance(*f2, foot) > 12) {
      const Px side{-along.second, along.first};
      std::optional<std::vector<Px>> best;
      std::size_t best_crossed = 0;
      for (const double sign : {1.0, -1.0}) {
        const std::vector<Px> candidate = {plus(*f2, 14 * sign, side), plus(foot, 14 * sign, side)};
        const std::size_t crossed = labels.crossed(candidate);
        if (!best || crossed < best_crossed) {
          best = candidate;
          best_crossed = crossed;
        }
      }
      dimension(doc, labels, (*best)[0], (*best)[1], *f2, foot, "dimension-Lm");
      const Px mid{((*best)[0].first + (*best)[1].first) / 2, ((*best)[0].second + (*best)[1].second) / 2};
      wanted.push_back({mid, length_text("Lm", g.DISTM), kDimensionColour, kDimensionSize});
    }
  }
  // The angles: the offset To and the half angle THS at F1, the feed's half angle Te at F2. F1
  // sees the main reflector edges along the lines through the subreflector edges; a faint line
  // from F1 to the upper one gives THS its second leg. To is drawn as its vertical angle, on the
  // far side of F1 from the antenna, between the paraboloid axis going on past F1 and the
  // subreflector axis drawn on past it, where nothing else is.
  if (traced && f2) {
    const Px sr_axis = towards(f1, *f2);
    const double to_f2 = distance(f1, *f2);
    const std::vector<Px> guide = {f1, at(t.sr_upper)};
    svg::polyline(doc, guide, kGuideStroke);
    labels.keep_off(guide);
    // THS inside the subreflector's bowl, nearer F1 than any of it: a feed ray meets the
    // subreflector coming from F2, on the far side, and leaves it away from F1, so no ray passes
    // there.
    const double bowl = std::min({distance(f1, at(t.sr_lower)), distance(f1, at(t.sr_upper)), distance(f1, at(t.sr_vertex))});
    const double radius = std::max(12.0, 0.8 * bowl);
    const double to_radius = 34;
    const Px beyond = plus(f1, -1, sr_axis);  // the subreflector axis on past F1
    const std::vector<Px> leg = {f1, plus(f1, to_radius + 8, towards(f1, beyond))};
    svg::polyline(doc, leg, kGuideStroke);
    labels.keep_off(leg);
    const double tho = dbl(g.THO);
    const double ths = dbl(g.THS);
    const double the = dbl(g.THE);
    // To from the paraboloid axis on past F1 (away from the vertex) to the subreflector axis on
    // past F1 (away from F2): clockwise on the page, as from the axis towards the vertex to the
    // subreflector axis is.
    const std::vector<Px> to_arc = arc(f1, to_radius, Px{1, 0}, -tho);
    // THS from the subreflector axis on to the direction of the upper edge.
    const std::vector<Px> ths_arc = arc(f1, radius, sr_axis, -ths);
    // Te at F2, from the subreflector axis, towards F1, to the upper edge ray.
    const double feed_radius = std::clamp(0.45 * distance(*f2, at(t.sr_upper)), 14.0, 0.45 * to_f2 + 14);
    const std::vector<Px> te_arc = arc(*f2, std::min(feed_radius, 50.0), towards(*f2, f1), the);
    // An angle is drawn only where it is one an antenna can have, between 0° and 180°: the
    // half angle of a design whose search went astray may be −332°.
    const auto drawable = [](double a) { return a > 0 && a < std::numbers::pi; };
    for (const auto& [pts, id, content, angle] :
         {std::tuple{&to_arc, "arc-To", angle_text("To", g.THO), tho},
          std::tuple{&ths_arc, "arc-THS", angle_text("THS", g.THS), ths},
          std::tuple{&te_arc, "arc-Te", angle_text("Te", g.THE), the}}) {
      if (!drawable(angle)) continue;
      svg::polyline(doc, *pts, svg::Stroke{kDimensionColour, 1}, id);
      labels.keep_off(*pts);
      wanted.push_back({(*pts)[pts->size() / 2], content, kDimensionColour, kDimensionSize});
    }
  }

  std::optional<Px> axis_end;
  if (paraboloid || traced) axis_end = at(Vec2{x1 - pad, 0});
  // The foci first, then the dimensions and angles (most of them in the crowded feed region),
  // then the names of what is drawn.
  wanted.insert(wanted.begin(), {{f1, "F1", kInk, kLabelSize}, {f2, "F2 (feed)", kInk, kLabelSize}});
  const std::vector<Wanted> named = {
      {clearance_at, clearance_text, into_beam ? kBad : kGood, kLabelSize},
      {middle(main_reflector), "main reflector", kMainColour, kLabelSize},
      {middle(subreflector), "subreflector", kSubColour, kLabelSize},
      {vertex, "vertex", kMainColour, 12},
  };
  wanted.insert(wanted.end(), named.begin(), named.end());
  const auto put = [&](const Wanted& w) {
    if (!w.anchor || w.content.empty()) return;
    const double width = svg::text_width(w.content, w.size);
    const auto placed = labels.place(*w.anchor, width, w.size, w.reach);
    if (!placed) return;
    if (placed->far) {
      svg::line(doc, *w.anchor, placed->near, {kMuted, 0.8});
      svg::circle(doc, *w.anchor, 1.4, kMuted);
    }
    svg::text(doc, {placed->x, placed->baseline}, w.content, {w.size, w.colour});
  };
  for (const Wanted& w : wanted) put(w);
  // The aperture plane's label beside its dotted line, where it crosses nothing.
  if (!aperture_line.empty()) {
    const std::string content = "aperture plane";
    const double width = svg::text_width(content, 11);
    const auto placed = labels.place_beside(aperture_line, width, 11);
    // Left of the line, the text ends where its room does: at the gap from the line, however
    // much narrower than the estimate of its width a renderer sets it.
    if (placed && placed->x > placed->near.first) {
      svg::text(doc, {placed->x, placed->baseline}, content, {11, kMuted});
    } else if (placed) {
      svg::text(doc, {placed->x + width, placed->baseline}, content, {11, kMuted, "end"});
    }
  }
  if (axis_end) put({axis_end, "paraboloid axis", kMuted, 11, 2});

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
          svg::polyline(doc, {a, b}, kMainStroke);
          break;
        case 1:
          svg::polyline(doc, {a, b}, kToVertexStroke);
          break;
        case 2:
          svg::polyline(doc, {a, b}, kSubStroke);
          break;
        case 3:
          svg::polyline(doc, {a, Px{kLegendLeft + 17, ly}}, kEdgeRayStroke);
          svg::polyline(doc, {Px{kLegendLeft + 21, ly}, b}, kCentralRayStroke);
          break;
        case 4:
          svg::polyline(doc, {a, b}, kAxisStroke);
          break;
        case 6:
          svg::polyline(doc, {a, Px{kLegendLeft + 19, ly}}, kHornStroke);
          svg::polyline(doc, {Px{kLegendLeft + 19, ly}, b}, kHornBlockingStroke);
          break;
        default:
          svg::line(doc, Px{a.first + 6, ly}, Px{b.first - 6, ly}, kDimensionStroke);
          svg::arrowhead(doc, Px{a.first, ly}, {-1, 0}, kDimensionColour, 6);
          svg::arrowhead(doc, b, {1, 0}, kDimensionColour, 6);
          break;
      }
      svg::text(doc, {kLegendLeft + 44, y}, row.name, {kLegendSize, kInk});
    } else if (row.heading) {
      svg::text(doc, {kLegendLeft, y}, row.name, {kLegendSize, kInk, "start", true});
    } else if (row.symbol.empty()) {
      svg::text(doc, {kLegendLeft, y}, row.name, {kLegendSize, kMuted});
    } else {
      svg::text(doc, {kLegendLeft + 6, y}, row.symbol, {kLegendSize, kInk, "start", true});
      svg::text(doc, {kLegendLeft + 54, y}, row.name, {kLegendSize, kMuted});
      svg::text(doc, {value_right, y}, row.value, {kLegendSize, kInk, "end"});
    }
    y += kLegendRow;
  }

  // 8. The scale bar: a round length of about a fifth of the antenna.
  const double bar = svg::round_length(0.22 * size);
  const double bar_left = kDrawLeft + 6;
  const double bar_y = scale_top + 8;
  const Px bar_a{bar_left, bar_y};
  const Px bar_b{bar_left + bar * scale, bar_y};
  svg::line(doc, bar_a, bar_b, {kInk, 2.2}, "scale-bar");
  for (const Px& end : {bar_a, bar_b}) {
    svg::line(doc, Px{end.first, end.second - 5}, Px{end.first, end.second + 5}, {kInk, 1.4});
  }
  const std::string bar_text = significant(bar, 6);
  const std::string bar_label = unit.empty() ? bar_text : bar_text + " " + std::string(unit);
  svg::text(doc, {(bar_a.first + bar_b.first) / 2, bar_y + 20}, bar_label, {12, kInk, "middle"}, "scale-label");

  // 9. The notes.
  double ny = notes_top;
  for (const auto& [content, bad] : note_lines) {
    svg::text(doc, {kMargin, ny}, content, {kNoteSize, bad ? kBad : kMuted});
    ny += 17;
  }
  return doc.finish(kWidth, height);
}

}  // namespace ombrelta::cli

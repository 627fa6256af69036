#include "engine/picture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "complete/families.h"
#include "drawing/labels.h"
#include "drawing/svg.h"
#include "engine/check.h"
#include "engine/family_plane.h"
#include "engine/parameters.h"
#include "engine/performance.h"
#include "engine/quantities.h"
#include "engine/shared_numbers.h"
#include "engine/writer.h"
#include "geometry/options.h"
#include "geometry/raytrace.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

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
constexpr std::string_view kFeedAxisDash = "6,3";

const svg::Stroke kMainStroke{kMainColour, 3.2};
const svg::Stroke kToVertexStroke{kMainColour, 1.4, "6,5", 0.55};
const svg::Stroke kSubStroke{kSubColour, 3.2};
const svg::Stroke kEdgeRayStroke{kRayColour, 1.4};
const svg::Stroke kCentralRayStroke{kRayColour, 1.1, "5,3"};
const svg::Stroke kAxisStroke{kAxisColour, 1, kAxisDash};
const svg::Stroke kFeedAxisStroke{kInk, 1, kFeedAxisDash};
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
  labels.keep_off(svg::arrowhead(doc, a, {a.first - b.first, a.second - b.second}, kDimensionColour, 6));
  labels.keep_off(svg::arrowhead(doc, b, {b.first - a.first, b.second - a.second}, kDimensionColour, 6));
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

// What the picture is made from: the design, its trace and sections, its checks, the horn.
struct Subject {
  const Request& r;
  const Design& d;
  DesignGeometry g;
  TracedGeometry t;
  Sections sections;
  CheckReport check;
  std::optional<HornDrawing> horn;  // with --horn, of a design whose F2 is known
  bool traced = false;              // the rays were traced through
  bool paraboloid = false;          // F is a positive number: the paraboloid and its vertex are drawn
  bool into_beam = false;           // the subreflector reaches into the beam by more than rounding
  std::string_view unit;
  // A design of a family (geometry/family.h), drawn from its plane (engine/family_plane.h), which the
  // trace and the sections above are filled from; none for the classical record.
  const FamilyDesign* family = nullptr;
  FamilyPlane plane;
};

Subject subject(const Request& r, const Design& d) {
  Subject s{r, d, d.g, trace_design(d.g), {}, {}, {}, false, false, false, r.unit, nullptr, {}};
  s.sections = trace_sections(s.g, s.t);
  check_design(s.g, s.t, r.solver == Solver::kComplete ? 0 : r.option, r.unit, s.check,
               d.margin, &d.performance);
  // The feed horn: a segment at F2 across the feed axis.
  if (r.performance.horn_diameter && finite(s.t.F2)) s.horn = horn_drawing(d.wide(), *r.performance.horn_diameter);
  s.traced = s.t.fault == TraceFault::kNone;
  s.paraboloid = std::isfinite(s.g.F) && s.g.F > 0;
  // The complete solver's clearance is its margin to double rounding (some 1e-16 of F): a
  // clearance of −3e-17 is a subreflector on the beam's edge, not in it; and the trace, made from
  // the float record, measures it to float rounding (kTraceLength of F). The dialogue's designs
  // carry their root search's shortfall, which the notes weigh against --check.
  const double F = std::fabs(dbl(s.g.F));
  const double rounding = d.complete() ? 1e-12 * F : 0.0;
  const double traced_rounding = d.complete() ? kTraceLength * F : 0.0;
  s.into_beam = dbl(s.g.CLR) < -rounding || (s.traced && s.t.clearance < -traced_rounding);
  return s;
}

// A family design's values as the float record the labels read them from (five significant
// digits of each shown).
DesignGeometry family_record(const FamilyDesign& f) {
  DesignGeometry g;
  const auto n = [](double v) { return static_cast<float>(v); };
  g.DM = n(f.DM);
  g.F = n(f.F);
  g.THO = n(f.THO);
  g.DS = n(f.DS);
  g.A = n(f.A);
  g.C = n(f.C);
  g.THS = n(f.THS);
  g.THE = n(f.THE);
  g.ECC = n(f.ECC);
  g.DISTM = n(f.DISTM);
  g.CLR = n(f.CLR);
  g.XCEN = n(f.XCEN);
  g.THV = std::numeric_limits<float>::quiet_NaN();
  return g;
}

// The horn of a family design: the segment of its diameter at F2 across the feed axis
// (cos(α + β), −sin(α + β)), along w = (sin(α + β), cos(α + β)), and the part of it whose height
// lies strictly within the beam's, XCEN ∓ DM/2 (as horn_drawing does for the classical design).
HornDrawing family_horn(const FamilyDesign& f, double horn_diameter) {
  const Vec3 F2 = feed_point(f);
  return horn_drawing({F2.x, F2.y}, f.ALPHA + f.BETA, horn_diameter, f.XCEN, f.DM);
}

Subject family_subject(const Request& r, const Design& d, const FamilyDesign& f) {
  Subject s{r, d, family_record(f), {}, {}, {}, {}, false, false, false, r.unit, &f, family_plane(f)};
  const FamilyPlane& p = s.plane;
  TracedGeometry& t = s.t;
  t.fault = TraceFault::kNone;
  t.F1 = p.F1;
  t.F2 = p.F2;
  t.mr_vertex = p.mr_vertex;
  t.sr_vertex = p.sr_vertex;
  t.mr_axis = p.mr_axis;
  t.sr_axis = p.sr_axis;
  t.mr_lower = p.mr_lower;
  t.mr_upper = p.mr_upper;
  t.sr_lower = p.sr_lower;
  t.sr_upper = p.sr_upper;
  t.aperture_x = p.aperture_x;
  t.rays = p.rays;
  t.clearance = f.CLR;
  t.mr_on_axis = p.mr_on_axis;
  t.feed_distance = f.DISTM;
  s.sections.main_reflector = p.main_reflector;
  s.sections.subreflector = p.subreflector;
  s.sections.to_vertex = p.to_vertex;
  s.sections.mr_traced = true;
  s.traced = p.traced;
  s.paraboloid = std::isfinite(f.F) && f.F > 0;
  if (r.performance.horn_diameter) s.horn = family_horn(f, *r.performance.horn_diameter);
  // The margin below zero by more than double rounding: the subreflector (or, in the classical
  // Gregorian, F2) reaches into the beam.
  s.into_beam = f.CLR < -1e-12 * std::fabs(f.F);
  return s;
}

// The clearance as the picture gives it: a subreflector not in the beam whose clearance is within
// what float precision leaves a length of the design's size (kTraceLength of the larger of DM and
// F, as the sweep plots take it) stands on the beam's edge, and its clearance is 0, not the
// rounding's −2.84e-14.
double shown_clearance(const Subject& s) {
  const double clr = dbl(s.g.CLR);
  const double size = std::max(std::fabs(dbl(s.g.DM)), std::fabs(dbl(s.g.F)));
  return !s.into_beam && zero_but_for_rounding(clr, size) ? 0.0 : clr;
}

// The span's text, beside it on the right: "DM 1.5144 m".
std::string span_text(const Subject& s) { return "DM " + value_text(dbl(s.g.DM), Dimension::kLength, s.unit); }

// 1. The extent of what can be drawn, in the model's units.
struct Extent {
  double x0 = kInf;
  double y0 = kInf;
  double x1 = -kInf;
  double y1 = -kInf;
  double size = 0;     // the larger side, before the padding
  double pad = 0;      // around it all
  double ray_end = 0;  // x where the rays leaving the main reflector end
};

Extent extent(const Subject& s) {
  Extent e;
  const auto extend = [&](Vec2 p) {
    if (!finite(p)) return;
    e.x0 = std::min(e.x0, p.x);
    e.x1 = std::max(e.x1, p.x);
    e.y0 = std::min(e.y0, p.y);
    e.y1 = std::max(e.y1, p.y);
  };
  extend(s.t.F1);
  extend(s.t.F2);
  if (s.horn) {
    extend(s.horn->lower_end);
    extend(s.horn->upper_end);
  }
  if (s.paraboloid) extend(s.t.mr_vertex);
  for (const auto* section : {&s.sections.main_reflector, &s.sections.subreflector, &s.sections.to_vertex}) {
    for (const Vec2 p : *section) extend(p);
  }
  for (const TracedRay& ray : s.t.rays) {
    for (int k = 0; k < ray.points; ++k) extend(ray.path[static_cast<std::size_t>(k)]);
  }
  e.size = std::max(e.x1 - e.x0, e.y1 - e.y0);
  if (!(e.size > 0) || !std::isfinite(e.size)) {
    e.size = s.paraboloid ? static_cast<double>(s.g.F) : 1.0;
    e.x0 -= e.size / 2;
    e.x1 += e.size / 2;
    e.y0 -= e.size / 2;
    e.y1 += e.size / 2;
  }
  // The rays run on past the aperture plane and past everything else drawn, so that the span DM,
  // marked just beyond their ends, crosses none of them.
  e.ray_end = s.traced ? std::max(s.t.aperture_x + 0.16 * e.size, e.x1 + 0.06 * e.size) : e.x1;
  e.x1 = std::max(e.x1, e.ray_end);
  e.pad = 0.06 * e.size;
  e.x0 -= e.pad;
  e.x1 += e.pad;
  e.y0 -= e.pad;
  e.y1 += e.pad;
  return e;
}

// 2. The scale: the antenna as large as the drawing's frame allows, room left for the span's text
//    on the right (`dm_room`) and for the dimension F below (`below_room`). Both fits must hold:
//    the smaller.
double drawing_scale(const Extent& e, double dm_room, double below_room) {
  return std::min((kDrawWidth - 2 * kDrawInset - dm_room) / (e.x1 - e.x0),
                  (kDrawMaxHeight - 2 * kDrawInset - below_room) / (e.y1 - e.y0));
}

// 3. The legend's rows: the option, the four prescribed values, the solved ones, the unit, the key.
struct Row {
  std::string symbol;
  std::string name;
  std::string value;
  bool heading = false;
  int key = -1;  // a line style of the key, or none
};

std::vector<Row> legend_rows(const Subject& s) {
  const Request& r = s.r;
  std::vector<Row> rows;
  std::string heading = r.option != 0 ? "Option " + std::to_string(r.option) + " (" + given_symbols(r) + " prescribed)"
                                      : given_symbols(r) + " prescribed";
  if (s.d.solutions > 1) heading += ", solution " + std::to_string(s.d.solution) + " of " + std::to_string(s.d.solutions);
  // Within the legend's width and half the page's margin, on as many rows as it takes.
  const std::vector<std::string> lines = svg::wrap(heading, kLegendWidth + kMargin / 2, kLegendSize, true);
  std::transform(lines.begin(), lines.end(), std::back_inserter(rows),
                 [](const std::string& l) { return Row{"", l, "", true}; });
  rows.push_back({"", "prescribed", "", true});
  for (const Param p : r.params) {
    const ParamInfo& info = param_info(p);
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
      if (kQuantities[i].field != info.field) continue;
      rows.push_back({std::string(info.symbol), std::string(kQuantityWords[i].short_name),
                      value_text(dbl(shown(kQuantities[i], s.g)), kQuantities[i].dimension, s.unit)});
    }
  }
  rows.push_back({"", "solved", "", true});
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    if (prescribed(r, kQuantities[i].field)) continue;
    const double v = kQuantities[i].name == "CLR" ? shown_clearance(s) : dbl(shown(kQuantities[i], s.g));
    rows.push_back({std::string(symbol(kQuantities[i])), std::string(kQuantityWords[i].short_name),
                    value_text(v, kQuantities[i].dimension, s.unit)});
  }
  rows.push_back({"", s.unit.empty() ? "lengths in the unit of the values given" : "lengths in " + std::string(s.unit), ""});
  rows.push_back({"", "", ""});
  rows.push_back({"", "main reflector", "", false, 0});
  rows.push_back({"", "paraboloid on to its vertex", "", false, 1});
  rows.push_back({"", "subreflector", "", false, 2});
  rows.push_back({"", "feed rays: edge, central", "", false, 3});
  rows.push_back({"", "paraboloid and subreflector axes", "", false, 4});
  rows.push_back({"", "dimensions and angles", "", false, 5});
  if (s.horn) rows.push_back({"", "feed horn (red: in the beam)", "", false, 6});
  return rows;
}

// The family in words at the start of a heading: "Compensated Gregorian".
std::string family_heading(Family f) {
  std::string name(family_name(f));
  if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

// A family design's legend: the family and the prescribed set, the four prescribed values, the
// other two and what the family solves for (THS, the conic, the tilts, the margin, the aperture's
// centre, F2's clearance from the beam), the unit and the key with the feed axis.
std::vector<Row> family_legend_rows(const Subject& s) {
  const Request& r = s.r;
  const FamilyDesign& f = *s.family;
  std::vector<Row> rows;
  std::string heading = family_heading(f.family) + ", " + given_symbols(r) + " prescribed";
  if (s.d.solutions > 1) heading += ", solution " + std::to_string(s.d.solution) + " of " + std::to_string(s.d.solutions);
  const std::vector<std::string> lines = svg::wrap(heading, kLegendWidth + kMargin / 2, kLegendSize, true);
  std::transform(lines.begin(), lines.end(), std::back_inserter(rows),
                 [](const std::string& l) { return Row{"", l, "", true}; });
  const auto length = [&](double v) { return value_text(v, Dimension::kLength, s.unit); };
  const auto angle = [&](double v) { return value_text(v / kDegree, Dimension::kAngle, s.unit); };
  const auto param_row = [&](Param p) {
    const double v = param_value(f, p);
    const bool is_angle = param_info(p).angle;
    return Row{std::string(param_info(p).symbol), std::string(parameter_words(p).short_name),
               is_angle ? angle(v) : length(v)};
  };
  rows.push_back({"", "prescribed", "", true});
  std::transform(r.params.begin(), r.params.end(), std::back_inserter(rows), param_row);
  rows.push_back({"", "solved", "", true});
  for (const ParamInfo& info : kParams) {
    if (std::find(r.params.begin(), r.params.end(), info.param) == r.params.end()) rows.push_back(param_row(info.param));
  }
  const std::string conic = is_gregorian(f.family) ? "ellipsoid" : "hyperboloid";
  rows.push_back({"THS", "MR half angle at F1", angle(f.THS)});
  rows.push_back({"ECC", "eccentricity", value_text(f.ECC, Dimension::kNone, s.unit)});
  rows.push_back({"C", "half interfocal c", length(f.C)});
  rows.push_back({"A", conic + " a", length(f.A)});
  rows.push_back({"\u03B1", "subreflector axis tilt", angle(f.ALPHA)});
  rows.push_back({"\u03B2", "feed axis tilt", angle(f.BETA)});
  rows.push_back({"h", "margin of the closure", length(std::fabs(f.CLR) <= 1e-12 * std::fabs(f.F) ? 0.0 : f.CLR)});
  rows.push_back({"XCEN", "aperture centre", length(f.XCEN)});
  const bool f2_on_edge = feed_place(f.F2_GAP, std::max(std::fabs(f.DM), std::fabs(f.F))) == FeedPlace::kOnEdge;
  rows.push_back({"F2", "F2 from the beam", length(f2_on_edge ? 0.0 : f.F2_GAP)});
  rows.push_back({"", s.unit.empty() ? "lengths in the unit of the values given" : "lengths in " + std::string(s.unit), ""});
  rows.push_back({"", "", ""});
  rows.push_back({"", "main reflector", "", false, 0});
  rows.push_back({"", "paraboloid on to its vertex", "", false, 1});
  rows.push_back({"", "subreflector, " + conic, "", false, 2});
  rows.push_back({"", "feed rays: edge, central", "", false, 3});
  rows.push_back({"", "paraboloid and subreflector axes", "", false, 4});
  rows.push_back({"", "feed axis", "", false, 7});
  rows.push_back({"", "dimensions and angles", "", false, 5});
  if (s.horn) rows.push_back({"", "feed horn (red: in the beam)", "", false, 6});
  return rows;
}

// 5. The notes: what is not drawn and why, the warnings, the failed checks.
struct Note {
  std::string text;
  bool bad;
};

std::vector<Note> notes(const Subject& s) {
  const DesignGeometry& g = s.g;
  const CheckReport& check = s.check;
  std::vector<Note> notes;
  if (!s.traced) {
    std::vector<std::string> missing;
    if (s.sections.main_reflector.empty()) missing.emplace_back("the main reflector");
    if (s.sections.subreflector.empty()) missing.emplace_back("the subreflector");
    const bool started = std::any_of(s.t.rays.begin(), s.t.rays.end(), [](const TracedRay& ray) { return ray.points > 1; });
    missing.emplace_back(started ? "the feed's rays beyond where they stop" : "the feed's rays");
    missing.emplace_back("the aperture and its span DM");
    missing.emplace_back("the beam clearance");
    std::string text = "Not drawn: ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
      if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
      text += missing[i];
    }
    notes.push_back({text + ". The rays could not be traced: " + trace_fault_text(s.t.fault) + ".", true});
    if (!s.sections.main_reflector.empty() && !s.sections.mr_traced) {
      notes.push_back({"The main reflector is drawn between the directions THO \u2212 THS and THO + THS at which the "
                       "design says F1 sees its edges.",
                       false});
    }
  }
  if (s.traced && s.into_beam) {
    const bool failed = !check[CheckId::kClearance].pass;
    notes.push_back({"The beam clearance is negative: the subreflector's upper edge reaches " +
                         value_text(-dbl(g.CLR), Dimension::kLength, s.unit) +
                         " into the beam that leaves the lower main reflector edge" +
                         (failed ? "." : ", less than the root search's tolerance leaves a sound design."),
                     failed});
  }
  // The antenna figures' warnings (F2 in the beam, the horn's shadow, the sizes in wavelengths...).
  if (physical(s.d.wide())) {
    const std::vector<std::string> warnings =
        performance_warnings(s.d.performance, s.d.wide(), s.unit, compensation_words(s.d));
    std::transform(warnings.begin(), warnings.end(), std::back_inserter(notes),
                   [](const std::string& w) { return Note{"Antenna: " + w + ".", false}; });
  }
  if (s.horn) {
    notes.push_back({"The feed horn, " + value_text(*s.r.performance.horn_diameter, Dimension::kLength, s.unit) +
                         " across, is drawn to scale at F2 across the feed axis" +
                         (s.horn->blocks ? ", red where it stands in the main reflector's beam." : ", clear of the beam."),
                     false});
  }
  // The quantities that are not finite are named by the failed checks below.
  const std::vector<std::string> warnings = warning_texts(s.d, false);
  std::transform(warnings.begin(), warnings.end(), std::back_inserter(notes), [](const std::string& w) {
    return Note{"Warning from the root finder: " + w + " (where the dialogue would pause).", true};
  });
  if (!check.pass()) {
    // The root cause first, then what else fails; the checks not made are counted, their reason
    // being the trace's fault said above.
    std::string text = "The design fails " + std::to_string(check.failed) + " of the " +
                       std::to_string(check.results.size()) + " checks of --check";
    if (check.unmeasured > 0) text += ", and " + std::to_string(check.unmeasured) + " could not be made";
    text += ": " + check.cause;
    for (const CheckResult& c : check.results) {
      if (c.pass || !c.measured) continue;
      std::string_view m = c.message;
      if (m.starts_with(check.cause)) m.remove_prefix(check.cause.size());
      while (m.starts_with("; ")) m.remove_prefix(2);
      if (!m.empty()) text.append("; ").append(m);
    }
    notes.push_back({text + ".", true});
  } else {
    notes.push_back({"The design passes every check of --check: the traced rays leave parallel to the axis, in "
                     "phase, across DM.",
                     false});
  }
  return notes;
}

// A family design's notes: what could not be drawn, where its margin is measured, where F2 and
// the horn stand against the beam.
std::vector<Note> family_notes(const Subject& s) {
  const FamilyDesign& f = *s.family;
  std::vector<Note> said;
  // A design outside its family's physical domain, from its root cause (complete/families.h).
  const std::vector<FamilyPhysical> failures = family_failures(f);
  if (!failures.empty()) {
    said.push_back({"The design is not physical: it does not satisfy " + std::string(family_rule(f.family, failures.front())) +
                        ".",
                    true});
  }
  if (!s.traced) {
    said.push_back({"Not drawn: the feed's rays beyond where they stop, the aperture and its span DM. The feed's rays "
                     "could not all be traced through the design's reflectors.",
                     true});
  }
  std::string margin = "The margin h, " + value_text(dbl(s.g.CLR), Dimension::kLength, s.unit) + ", is measured from " +
                       std::string(s.plane.margin_of) + " up to the ray that leaves the lower main reflector edge";
  switch (f.family) {
    case Family::kClassicalGregorian:
      margin += ": the Gregorian's subreflector lies beyond F1 and cannot block, while F2 stands on the beam's side.";
      break;
    case Family::kCompensatedGregorian:
      margin += ": nothing blocks in this family, and the scale is the margin given.";
      break;
    default:
      margin += ", where the subreflector could block the beam.";
      break;
  }
  said.push_back({margin, s.into_beam});
  // F2 within rounding of the beam's edge (the classical Gregorian at h = 0) stands on it.
  const double gap = f.F2_GAP;
  const std::string where = feed_place(gap, std::max(std::fabs(f.DM), std::fabs(f.F))) == FeedPlace::kOnEdge
                                ? "F2 stands on the beam's edge"
                                : "F2 stands " + value_text(std::fabs(gap), Dimension::kLength, s.unit) +
                                      (gap > 0 ? " outside the beam" : " inside the beam");
  said.push_back({where + (is_compensated(f.family) ? ", on the far side of the paraboloid axis." : "."), false});
  if (s.horn) {
    said.push_back({"The feed horn, " + value_text(*s.r.performance.horn_diameter, Dimension::kLength, s.unit) +
                         " across, is drawn to scale at F2 across the feed axis" +
                         (s.horn->blocks ? ", red where it stands in the main reflector's beam." : ", clear of the beam."),
                     false});
  }
  return said;
}

// The notes as the lines they are set in, each with whether it is said in red.
std::vector<std::pair<std::string, bool>> note_lines(const std::vector<Note>& notes) {
  std::vector<std::pair<std::string, bool>> lines;
  for (const Note& n : notes) {
    const std::vector<std::string> wrapped = svg::wrap(n.text, kWidth - 2 * kMargin, kNoteSize);
    std::transform(wrapped.begin(), wrapped.end(), std::back_inserter(lines),
                   [&](const std::string& l) { return std::pair{l, n.bad}; });
  }
  return lines;
}

// A label wanted near a point of the drawing.
struct Wanted {
  std::optional<Px> anchor;
  std::string content;
  std::string_view colour;
  double size;
  std::size_t reach = Labels::kReach;  // how far from its point the label may go
  const std::vector<Px>* along = nullptr;  // the line it names, by any point of which it may go
};

// 6. The drawing, on a document whose page, frame and scale are laid out: the lines first, each
//    kept off by the labels, then the labels where they cross as little as can be.
class Drawing {
 public:
  Drawing(const Subject& s, const Extent& e, const Frame& at, const Box& frame, svg::Document& doc)
      : s_(s),
        t_(s.t),
        e_(e),
        at_(at),
        doc_(doc),
        area_{frame.x0 + 4, frame.y0 + 4, frame.x1 - 4, frame.y1 - 4},
        labels_(area_) {}

  void draw() {
    axes_and_rays();
    aperture();
    reflectors_and_foci();
    clearance();
    focal_length();
    subreflector_chord();
    feed_distance();
    angles();
    place_labels();
  }

 private:
  // The points of the model that the trace reached, on the page.
  std::vector<Px> px_line(const std::vector<Vec2>& pts) const {
    std::vector<Px> out;
    out.reserve(pts.size());
    for (const Vec2 p : pts) {
      if (finite(p)) out.push_back(at_(p));
    }
    return out;
  }
  // A line drawn: the labels keep off it, and the dimension F goes under it.
  void drawn(const std::vector<Px>& pts) {
    for (const Px& p : pts) lowest_ = std::max(lowest_, p.second);
    labels_.keep_off(pts);
  }
  std::string length_text(std::string_view name, float v) const {
    return std::string(name) + " " + value_text(dbl(v), Dimension::kLength, s_.unit, 4);
  }
  std::string angle_text(std::string_view name, float v) const {
    return std::string(name) + " " + value_text(dbl(v) / kDegree, Dimension::kAngle, s_.unit, 4);
  }

  // The paraboloid axis, across the drawing; the subreflector axis from F1 to F2; the paraboloid
  // on from the reflector to its vertex; the rays: from F2 to the subreflector, to the main
  // reflector, to the aperture plane and on.
  void axes_and_rays() {
    if (s_.paraboloid || s_.traced) {
      const std::vector<Px> axis = {at_(Vec2{e_.x0 + e_.pad / 2, 0}), at_(Vec2{e_.x1 - e_.pad / 2, 0})};
      svg::polyline(doc_, axis, kAxisStroke);
      drawn(axis);
    }
    if (finite(t_.F2)) {
      // A Gregorian's subreflector lies beyond F1: its axis runs on through F1 to its vertex.
      const bool beyond = s_.family != nullptr && is_gregorian(s_.family->family) && finite(t_.sr_vertex);
      const std::vector<Px> axis = {beyond ? at_(t_.sr_vertex) : at_(t_.F1), at_(t_.F2)};
      svg::polyline(doc_, axis, kAxisStroke);
      drawn(axis);
    }
    if (s_.family != nullptr && finite(t_.F2) && t_.rays[kCentralRay].points >= 2) {
      // The feed axis, from F2 through the subreflector and a sixth on.
      const Vec2 f2 = t_.F2;
      const Vec2 hit = t_.rays[kCentralRay].path[1];
      const std::vector<Px> axis = {at_(f2), at_(Vec2{f2.x + 7.0 / 6 * (hit.x - f2.x), f2.y + 7.0 / 6 * (hit.y - f2.y)})};
      svg::polyline(doc_, axis, kFeedAxisStroke, "feed-axis");
      drawn(axis);
    }
    const std::vector<Px> to_vertex = px_line(s_.sections.to_vertex);
    svg::polyline(doc_, to_vertex, kToVertexStroke, "to-vertex");
    drawn(to_vertex);
    for (std::size_t k = 0; k < t_.rays.size(); ++k) {
      const TracedRay& ray = t_.rays[k];
      std::vector<Vec2> path(ray.path.begin(), ray.path.begin() + ray.points);
      if (ray.points == 4) path.push_back(Vec2{e_.ray_end, ray.path[3].y});
      const std::vector<Px> pts = px_line(path);
      const bool central = k == static_cast<std::size_t>(kCentralRay);
      svg::polyline(doc_, pts, central ? kCentralRayStroke : kEdgeRayStroke);
      drawn(pts);
      if (ray.points == 4 && pts.size() >= 2) labels_.keep_off(svg::arrowhead(doc_, pts.back(), {1, 0}, kRayColour, 8));
    }
  }

  // The aperture plane between the edge rays, and the span DM beyond the rays' ends.
  void aperture() {
    if (!s_.traced) return;
    const Px lower = at_(t_.rays[kLowerRay].path[3]);
    const Px upper = at_(t_.rays[kUpperRay].path[3]);
    svg::line(doc_, lower, upper, svg::Stroke{kMuted, 1, "2,3"}, "aperture");
    aperture_line_ = {lower, upper};
    labels_.keep_off(aperture_line_);
    const double x = at_(Vec2{e_.ray_end, 0}).first + 12;
    const Px a{x, lower.second};
    const Px b{x, upper.second};
    svg::line(doc_, a, b, svg::Stroke{kInk, 1.1}, "dimension-DM");
    labels_.keep_off(svg::arrowhead(doc_, a, {0, 1}, kInk, 7));
    labels_.keep_off(svg::arrowhead(doc_, b, {0, -1}, kInk, 7));
    for (const Px& end : {a, b}) {
      svg::line(doc_, Px{end.first - 5, end.second}, Px{end.first + 5, end.second}, {kInk, 1});
      labels_.keep_off({Px{end.first - 5, end.second}, Px{end.first + 5, end.second}});
    }
    const double mid = (a.second + b.second) / 2;
    const std::string dm_text = span_text(s_);
    svg::text(doc_, {x + 7, mid + 0.35 * kLabelSize}, dm_text, {kLabelSize, kInk});
    labels_.taken(text_box(x + 7, mid + 0.35 * kLabelSize, svg::text_width(dm_text, kLabelSize), kLabelSize));
    labels_.keep_off({a, b});
  }

  // The reflectors, their edges, the vertex, the foci and the horn.
  void reflectors_and_foci() {
    main_reflector_ = px_line(s_.sections.main_reflector);
    subreflector_ = px_line(s_.sections.subreflector);
    svg::polyline(doc_, main_reflector_, kMainStroke);
    svg::polyline(doc_, subreflector_, kSubStroke);
    drawn(main_reflector_);
    drawn(subreflector_);
    // The edges' dots, kept off as marks a little larger than they are.
    if (s_.sections.main_reflector.size() >= 2) {
      dot(doc_, "mr-lower-edge", at_(s_.sections.main_reflector.front()), 3.6, kMainColour, "#ffffff");
      dot(doc_, "mr-upper-edge", at_(s_.sections.main_reflector.back()), 3.6, kMainColour, "#ffffff");
      labels_.keep_off(at_(s_.sections.main_reflector.front()), 4);
      labels_.keep_off(at_(s_.sections.main_reflector.back()), 4);
    }
    if (s_.sections.subreflector.size() >= 2) {
      dot(doc_, "sr-lower-edge", at_(s_.sections.subreflector.front()), 3.2, kSubColour, "#ffffff");
      dot(doc_, "sr-upper-edge", at_(s_.sections.subreflector.back()), 3.2, kSubColour, "#ffffff");
      labels_.keep_off(at_(s_.sections.subreflector.front()), 4);
      labels_.keep_off(at_(s_.sections.subreflector.back()), 4);
    }
    if (s_.paraboloid && finite(t_.mr_vertex)) {
      vertex_ = at_(t_.mr_vertex);
      dot(doc_, "paraboloid-vertex", *vertex_, 2.6, kMainColour, kMainColour);
      labels_.keep_off(*vertex_, 4);
    }
    f1_ = at_(t_.F1);
    dot(doc_, "F1", f1_, 4.2, "#ffffff", kInk);
    svg::line(doc_, Px{f1_.first - 2.8, f1_.second}, Px{f1_.first + 2.8, f1_.second}, {kInk, 1.2});
    svg::line(doc_, Px{f1_.first, f1_.second - 2.8}, Px{f1_.first, f1_.second + 2.8}, {kInk, 1.2});
    labels_.keep_off(f1_, 5);
    if (s_.horn) {
      // The horn across the feed axis, and over it in red the part inside the beam.
      const std::vector<Px> section = {at_(s_.horn->lower_end), at_(s_.horn->upper_end)};
      svg::polyline(doc_, section, kHornStroke, "horn");
      labels_.keep_off(section);
      if (s_.horn->blocks) {
        svg::polyline(doc_, {at_(s_.horn->blocked_from), at_(s_.horn->blocked_to)}, kHornBlockingStroke, "horn-blocking");
      }
    }
    if (finite(t_.F2)) {
      f2_ = at_(t_.F2);
      dot(doc_, "F2", *f2_, 4.6, kInk, kInk);
      labels_.keep_off(*f2_, 5);
    }
  }

  // The beam clearance, where it is smallest: from the subreflector's upper edge across to the
  // beam that leaves the lower main reflector edge; red when the subreflector reaches into it.
  void clearance() {
    if (!s_.traced) return;
    // A family's margin where its closure measures it (engine/family_plane.h).
    const bool family = s_.family != nullptr;
    const Px edge = family ? at_(s_.plane.margin_from) : at_(t_.sr_upper);
    const Px beam = family ? at_(s_.plane.margin_to) : at_(Vec2{t_.sr_upper.x, t_.mr_lower.y});
    const std::string_view colour = s_.into_beam ? kBad : kGood;
    svg::line(doc_, edge, beam, {colour, 2.2});
    labels_.keep_off({edge, beam});
    for (const Px& end : {edge, beam}) {
      svg::line(doc_, Px{end.first - 4, end.second}, Px{end.first + 4, end.second}, {colour, 1.4});
      labels_.keep_off({Px{end.first - 4, end.second}, Px{end.first + 4, end.second}});
    }
    clearance_at_ = Px{edge.first, (edge.second + beam.second) / 2};
    std::string value = significant(shown_clearance(s_), 3);
    if (value == "-0") value = "0";
    clearance_text_ = (family ? "h " : "clearance ") + value + (s_.unit.empty() ? "" : " " + std::string(s_.unit));
  }

  // The focal length F, under everything, from the vertex to F1, its value under its middle,
  // where nothing else is drawn.
  void focal_length() {
    if (!vertex_) return;
    const double y = std::max(lowest_, f1_.second) + 18;
    const Px a{vertex_->first, y};
    const Px b{f1_.first, y};
    dimension(doc_, labels_, a, b, *vertex_, f1_, "dimension-F");
    const std::string content = length_text("F", s_.g.F);
    const double width = svg::text_width(content, kDimensionSize);
    const double x = (a.first + b.first) / 2 - width / 2;
    const double baseline = y + 4 + 0.78 * kDimensionSize;
    svg::text(doc_, {x, baseline}, content, {kDimensionSize, kDimensionColour});
    labels_.taken(text_box(x, baseline, width, kDimensionSize));
  }

  // The subreflector chord DS, beside it on the side away from the feed.
  void subreflector_chord() {
    if (!s_.traced) return;
    const Px lower = at_(t_.sr_lower);
    const Px upper = at_(t_.sr_upper);
    Px normal{-(upper.second - lower.second), upper.first - lower.first};
    const double n = std::hypot(normal.first, normal.second);
    if (!(n > 8)) return;
    normal = {normal.first / n, normal.second / n};
    const Px mid{(lower.first + upper.first) / 2, (lower.second + upper.second) / 2};
    const Px feed = f2_.value_or(mid);
    if ((feed.first - mid.first) * normal.first + (feed.second - mid.second) * normal.second > 0) {
      normal = {-normal.first, -normal.second};
    }
    // Clear of the subreflector's bulge, which lies towards F1, away from the feed.
    double bulge = 0;
    for (const Px& p : subreflector_) {
      bulge = std::max(bulge, (p.first - lower.first) * normal.first + (p.second - lower.second) * normal.second);
    }
    const double offset = bulge + 12;
    const Px a = plus(lower, offset, normal);
    const Px b = plus(upper, offset, normal);
    dimension(doc_, labels_, a, b, lower, upper, "dimension-Ds");
    wanted_.push_back({plus(mid, offset, normal), length_text("Ds", s_.g.DS), kDimensionColour, kDimensionSize});
  }

  // The feed's distance DISTM from the main reflector along the subreflector axis, beside the axis
  // on the side where it crosses fewer lines.
  void feed_distance() {
    if (!s_.traced || !f2_ || !finite(t_.mr_on_axis)) return;
    const Px foot = at_(t_.mr_on_axis);
    const Px along = towards(*f2_, foot);
    if (!(distance(*f2_, foot) > 12)) return;
    const Px side{-along.second, along.first};
    std::optional<std::vector<Px>> best;
    std::size_t best_crossed = 0;
    for (const double sign : {1.0, -1.0}) {
      const std::vector<Px> candidate = {plus(*f2_, 14 * sign, side), plus(foot, 14 * sign, side)};
      const std::size_t crossed = labels_.crossed(candidate);
      if (!best || crossed < best_crossed) {
        best = candidate;
        best_crossed = crossed;
      }
    }
    dimension(doc_, labels_, (*best)[0], (*best)[1], *f2_, foot, "dimension-Lm");
    const Px mid{((*best)[0].first + (*best)[1].first) / 2, ((*best)[0].second + (*best)[1].second) / 2};
    wanted_.push_back({mid, length_text("Lm", s_.g.DISTM), kDimensionColour, kDimensionSize});
  }

  // The angles: the offset To and the half angle THS at F1, the feed's half angle Te at F2. F1
  // sees the main reflector edges along the lines through the subreflector edges; a faint line
  // from F1 to the upper one gives THS its second leg. To is drawn as its vertical angle, on the
  // far side of F1 from the antenna, between the paraboloid axis going on past F1 and the
  // subreflector axis drawn on past it, where nothing else is.
  void angles() {
    if (!s_.traced || !f2_) return;
    const Px f2 = *f2_;
    // THS and To are measured from the bisector of the main reflector's edge rays at F1, the
    // subreflector axis in a classical design; a family design's is drawn, faint, as THS's first leg.
    const bool family = s_.family != nullptr;
    const double tho_model = family ? s_.family->THO : 0.0;
    const Px sr_axis = family ? towards(f1_, at_(Vec2{-std::cos(tho_model), std::sin(tho_model)})) : towards(f1_, f2);
    const double to_f2 = distance(f1_, f2);
    // The faint line from F1 to the upper subreflector edge, along the upper edge ray, which a
    // Gregorian's rays draw themselves (they cross at F1).
    if (!family || !is_gregorian(s_.family->family)) {
      const std::vector<Px> guide = {f1_, at_(t_.sr_upper)};
      svg::polyline(doc_, guide, kGuideStroke);
      labels_.keep_off(guide);
    }
    // THS inside the subreflector's bowl, nearer F1 than any of it: a feed ray meets the
    // subreflector coming from F2, on the far side, and leaves it away from F1, so no ray passes
    // there.
    const double bowl =
        std::min({distance(f1_, at_(t_.sr_lower)), distance(f1_, at_(t_.sr_upper)), distance(f1_, at_(t_.sr_vertex))});
    const double radius = std::max(12.0, 0.8 * bowl);
    const double to_radius = 34;
    const Px beyond = plus(f1_, -1, sr_axis);  // the subreflector axis on past F1
    const std::vector<Px> leg = {f1_, plus(f1_, to_radius + 8, towards(f1_, beyond))};
    svg::polyline(doc_, leg, kGuideStroke);
    labels_.keep_off(leg);
    const double tho = dbl(s_.g.THO);
    const double ths = dbl(s_.g.THS);
    const double the = dbl(s_.g.THE);
    // To from the paraboloid axis on past F1 (away from the vertex) to the subreflector axis on
    // past F1 (away from F2): clockwise on the page, as from the axis towards the vertex to the
    // subreflector axis is.
    const std::vector<Px> to_arc = arc(f1_, to_radius, Px{1, 0}, -tho);
    // THS from the subreflector axis on to the direction of the upper edge.
    // Where the subreflector lies close to F1, the chord's dimension and the extension lines
    // crowd the bowl. The arc goes at the first radius at which four fifths of it show clear of
    // every line drawn: the one in the bowl first, then the others in it, then those beyond the
    // subreflector (where the reflected rays run out from F1 as if from it and cross the arc at
    // its legs alone; the feed's upper edge ray crosses the wedge up to F2), within the frame;
    // failing that, the one that shows most.
    std::vector<Px> ths_arc_found = arc(f1_, radius, sr_axis, -ths);
    if (ths > 0 && ths < std::numbers::pi) {
      double reach = 0;
      for (const Px& p : subreflector_) reach = std::max(reach, distance(f1_, p));
      std::vector<double> radii;
      // Counted in integers, a few hundred at most: the frame is under 800 px across.
      for (int k = 0; k < 300 && 12 + 3 * k < 0.95 * bowl; ++k) radii.push_back(12 + 3 * k);
      for (int k = 0; k < 300 && reach + 10 + 4 * k < to_f2 + 150; ++k) radii.push_back(reach + 10 + 4 * k);
      double best = labels_.clear_share(ths_arc_found);
      for (const double rr : radii) {
        if (best >= 0.8) break;
        std::vector<Px> candidate = arc(f1_, rr, sr_axis, -ths);
        if (!std::all_of(candidate.begin(), candidate.end(), [&](Px p) { return area_.holds(p); })) continue;
        const double share = labels_.clear_share(candidate);
        if (share > best) {
          best = share;
          ths_arc_found = std::move(candidate);
        }
      }
    }
    const std::vector<Px> ths_arc = std::move(ths_arc_found);
    if (family && !ths_arc.empty()) {
      const std::vector<Px> bisector = {f1_, plus(f1_, distance(f1_, ths_arc.front()) + 8, sr_axis)};
      svg::polyline(doc_, bisector, kGuideStroke);
      labels_.keep_off(bisector);
    }
    // Te at F2, from the subreflector axis, towards F1, to the upper edge ray.
    const double feed_radius = std::clamp(0.45 * distance(f2, at_(t_.sr_upper)), 14.0, 0.45 * to_f2 + 14);
    // A family's from the feed axis, turned to the upper edge ray on whichever side it lies.
    Px te_from = towards(f2, f1_);
    double te_turn = the;
    if (family && t_.rays[kCentralRay].points >= 2 && t_.rays[kUpperRay].points >= 2) {
      te_from = towards(f2, at_(t_.rays[kCentralRay].path[1]));
      const Px upper = towards(f2, at_(t_.rays[kUpperRay].path[1]));
      // Anticlockwise on the page (y down) when the cross product of the two is negative.
      te_turn = te_from.first * upper.second - te_from.second * upper.first < 0 ? the : -the;
    }
    const std::vector<Px> te_arc = arc(f2, std::min(feed_radius, 50.0), te_from, te_turn);
    // An angle is drawn only where it is one an antenna can have, between 0° and 180°: the
    // half angle of a design whose search went astray may be −332°.
    const auto drawable = [](double a) { return a > 0 && a < std::numbers::pi; };
    for (const auto& [pts, id, content, angle] :
         {std::tuple{&to_arc, "arc-To", angle_text("To", s_.g.THO), tho},
          std::tuple{&ths_arc, "arc-THS", angle_text("THS", s_.g.THS), ths},
          std::tuple{&te_arc, "arc-Te", angle_text("Te", s_.g.THE), the}}) {
      if (!drawable(angle)) continue;
      svg::polyline(doc_, *pts, svg::Stroke{kDimensionColour, 1}, id);
      labels_.keep_off(*pts);
      wanted_.push_back({(*pts)[pts->size() / 2], content, kDimensionColour, kDimensionSize});
    }
  }

  // The labels: the foci first, then the dimensions and angles (most of them in the crowded feed
  // region), then the names of what is drawn, the aperture plane's and the paraboloid axis's.
  void place_labels() {
    const auto middle = [](const std::vector<Px>& pts) { return pts.empty() ? std::optional<Px>{} : pts[pts.size() / 2]; };
    wanted_.insert(wanted_.begin(), {{f1_, "F1", kInk, kLabelSize}, {f2_, "F2 (feed)", kInk, kLabelSize}});
    const std::vector<Wanted> named = {
        {clearance_at_, clearance_text_, s_.into_beam ? kBad : kGood, kLabelSize},
        {middle(main_reflector_), "main reflector", kMainColour, kLabelSize, Labels::kReach, &main_reflector_},
        {middle(subreflector_), "subreflector", kSubColour, kLabelSize, Labels::kReach, &subreflector_},
        {vertex_, "vertex", kMainColour, 12},
    };
    wanted_.insert(wanted_.end(), named.begin(), named.end());
    for (const Wanted& w : wanted_) put(w);
    // The aperture plane's label beside its dotted line, where it crosses nothing.
    if (!aperture_line_.empty()) {
      const std::string content = "aperture plane";
      const double width = svg::text_width(content, 11);
      const auto placed = labels_.place_beside(aperture_line_, width, 11);
      // Left of the line, the text ends where its room does: at the gap from the line, however
      // much narrower than the estimate of its width a renderer sets it.
      if (placed && placed->x > placed->near.first) {
        svg::text(doc_, {placed->x, placed->baseline}, content, {11, kMuted});
      } else if (placed) {
        svg::text(doc_, {placed->x + width, placed->baseline}, content, {11, kMuted, "end"});
      }
    }
    if (s_.paraboloid || s_.traced) axis_label();
  }

  // The paraboloid axis's name just above or below it, ending at a point of it from its end on
  // the right leftwards, the first place where it crosses nothing; failing that, near its end.
  void axis_label() {
    const std::string content = "paraboloid axis";
    const double size = 11;
    const double width = svg::text_width(content, size);
    const Px start = at_(Vec2{e_.x0 + e_.pad / 2, 0});
    const Px end = at_(Vec2{e_.x1 - e_.pad, 0});
    for (int k = 0; k < 200 && end.first - 6 * k - width >= start.first; ++k) {
      const double x = end.first - 6 * k;
      // Above: the box's bottom 2 px clear of the line and its samples; below, its top as far.
      for (const double baseline : {end.second - 5, end.second + 5 + 0.78 * size}) {
        if (!labels_.take(text_box(x - width, baseline, width, size))) continue;
        svg::text(doc_, {x - width, baseline}, content, {size, kMuted});
        return;
      }
    }
    // No room beside it: where the placer finds some, near its end.
    put({end, content, kMuted, size});
  }

  // A label where it crosses least, with a leader line to its point when it stands far from it.
  // One that names a line may go by any point of it, every fifth from its middle outwards, the
  // first where it crosses nothing; failing that, by its middle where it crosses least.
  void put(const Wanted& w) {
    if (!w.anchor || w.content.empty()) return;
    const double width = svg::text_width(w.content, w.size);
    std::optional<Labels::Placed> placed;
    Px anchor = *w.anchor;
    const std::vector<Px> none;
    const std::vector<Px>& along = w.along != nullptr ? *w.along : none;
    const std::size_t middle = along.size() / 2;
    for (std::size_t step = 0; step <= middle && !placed; step += 5) {
      for (const std::size_t i : {middle + step, middle - step}) {
        if (i >= along.size() || placed) continue;
        placed = labels_.place(along[i], width, w.size, w.reach, true);
        if (placed) anchor = along[i];
      }
    }
    if (!placed) {
      anchor = *w.anchor;
      placed = labels_.place(anchor, width, w.size, w.reach);
    }
    if (!placed) return;
    if (placed->far) {
      svg::line(doc_, anchor, placed->near, {kMuted, 0.8});
      svg::circle(doc_, anchor, 1.4, kMuted);
    }
    svg::text(doc_, {placed->x, placed->baseline}, w.content, {w.size, w.colour});
  }

  const Subject& s_;
  const TracedGeometry& t_;
  const Extent& e_;
  const Frame& at_;
  svg::Document& doc_;
  Box area_;  // within the frame
  Labels labels_;
  double lowest_ = -kInf;  // the lowest point drawn so far, on the page, for the dimension F under it all
  std::vector<Px> main_reflector_;
  std::vector<Px> subreflector_;
  std::vector<Px> aperture_line_;
  std::optional<Px> vertex_;
  Px f1_;
  std::optional<Px> f2_;
  std::optional<Px> clearance_at_;
  std::string clearance_text_;
  std::vector<Wanted> wanted_;
};

// 7. The legend, right of the drawing from its top.
void legend(svg::Document& doc, const std::vector<Row>& rows) {
  double y = kDrawTop + 16;
  const double value_right = kLegendLeft + kLegendWidth;
  // One size for every row, the largest at which each name and its value keep 6 px apart ("main
  // reflector diameter" beside "1514.4 mm" does not fit at the full size).
  double size = kLegendSize;
  for (const Row& row : rows) {
    if (row.symbol.empty() || row.key >= 0) continue;
    const std::string both = row.name + row.value;
    size = std::min(size, svg::fitted_size(both, kLegendSize, kLegendWidth - 54 - 6));
  }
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
        case 7:
          svg::polyline(doc, {a, b}, kFeedAxisStroke);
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
      svg::text(doc, {kLegendLeft + 44, y}, row.name, {size, kInk});
    } else if (row.heading) {
      svg::text(doc, {kLegendLeft, y}, row.name, {size, kInk, "start", true});
    } else if (row.symbol.empty()) {
      svg::text(doc, {kLegendLeft, y}, row.name, {size, kMuted});
    } else {
      svg::text(doc, {kLegendLeft + 6, y}, row.symbol, {size, kInk, "start", true});
      svg::text(doc, {kLegendLeft + 54, y}, row.name, {size, kMuted});
      svg::text(doc, {value_right, y}, row.value, {size, kInk, "end"});
    }
    y += kLegendRow;
  }
}

// 8. The scale bar under the drawing's frame, from `top`: a round length of about a fifth of the
//    antenna (of `size` in the model's units).
void scale_bar(svg::Document& doc, double top, double size, double scale, std::string_view unit) {
  const double bar = svg::round_length(0.22 * size);
  const double bar_left = kDrawLeft + 6;
  const double bar_y = top + 8;
  const Px bar_a{bar_left, bar_y};
  const Px bar_b{bar_left + bar * scale, bar_y};
  svg::line(doc, bar_a, bar_b, {kInk, 2.2}, "scale-bar");
  for (const Px& end : {bar_a, bar_b}) {
    svg::line(doc, Px{end.first, end.second - 5}, Px{end.first, end.second + 5}, {kInk, 1.4});
  }
  const std::string bar_text = significant(bar, 6);
  const std::string bar_label = unit.empty() ? bar_text : bar_text + " " + std::string(unit);
  svg::text(doc, {(bar_a.first + bar_b.first) / 2, bar_y + 20}, bar_label, {12, kInk, "middle"}, "scale-label");
}

// 9. The notes, from `top` down, a line each.
void notes_text(svg::Document& doc, double top, const std::vector<std::pair<std::string, bool>>& lines) {
  double y = top;
  for (const auto& [content, bad] : lines) {
    svg::text(doc, {kMargin, y}, content, {kNoteSize, bad ? kBad : kMuted});
    y += 17;
  }
}

}  // namespace

namespace {

// The page of a subject: `antenna` names it in the title ("Open Cassegrain antenna").
std::string page(const Subject& s, const std::vector<Row>& rows, const std::vector<Note>& said, std::string_view antenna) {
  const Request& r = s.r;

  // 1.–2. The extent, and the scale that fits it in the frame.
  const Extent e = extent(s);
  const double dm_room = s.traced ? 14 + svg::text_width(span_text(s), kLabelSize) + 8 : 0;
  const double below_room = s.paraboloid ? kBelowRoom : 0;
  const double scale = drawing_scale(e, dm_room, below_room);

  // 3. The legend's rows, which the frame is at least as tall as.
  const double legend_height = static_cast<double>(rows.size()) * kLegendRow + 14;

  // 4. The frame of the drawing, and the antenna centred in it.
  const double antenna_width = (e.x1 - e.x0) * scale;
  const double antenna_height = (e.y1 - e.y0) * scale;
  const double frame_height = std::max(antenna_height + below_room + 2 * kDrawInset, legend_height);
  const double left = kDrawLeft + kDrawInset + (kDrawWidth - 2 * kDrawInset - dm_room - antenna_width) / 2;
  const double top = kDrawTop + (frame_height - antenna_height - below_room) / 2;
  const Frame at(e.x0, e.y1, scale, left, top);
  const Box frame{kDrawLeft, kDrawTop, kDrawLeft + kDrawWidth, kDrawTop + frame_height};

  // 5. The notes, which set the page's height.
  const std::vector<std::pair<std::string, bool>> lines = note_lines(said);
  const double scale_top = frame.y1 + 16;
  const double notes_top = scale_top + 46;
  const double height = notes_top + static_cast<double>(lines.size()) * 17 + kMargin;

  // 6. The page, its title and frame, and the drawing in it.
  svg::Document doc(std::string(antenna) + ", " + title_set(r) + ": cross-section in the plane of symmetry");
  svg::rect(doc, 0, 0, kWidth, height, "#ffffff");
  doc.comment("Model coordinates in the plane of symmetry: origin at F1, x along the paraboloid axis from its "
              "vertex towards the aperture, y towards the main reflector's offset; drawn at " +
              doc.number(scale) + " px per length unit, y upwards.");
  const std::string title =
      std::string(antenna) + ", " + title_set(r) + ": cross-section in the plane of symmetry, to scale";
  const double title_size = svg::fitted_size(title, kTitleSize, kWidth - 2 * kMargin, true);
  svg::text(doc, {kMargin, kTitleBaseline}, title, {title_size, kInk, "start", true});
  svg::rect(doc, frame.x0, frame.y0, kDrawWidth, frame_height, "#fbfbfd", "#d5d8de", 1, "frame");
  Drawing(s, e, at, frame, doc).draw();

  // 7.–9. The legend, the scale bar and the notes.
  legend(doc, rows);
  scale_bar(doc, scale_top, e.size, scale, r.unit);
  notes_text(doc, notes_top, lines);
  // A design whose numbers overflow the drawing's arithmetic (lengths of 1e300) is no picture.
  std::string picture = doc.finish(kWidth, height);
  return doc.finite() ? picture : std::string();
}

}  // namespace

std::string design_picture(const Request& r, const Design& d) {
  const Subject s = subject(r, d);
  return page(s, legend_rows(s), notes(s), "Open Cassegrain antenna");
}

std::string design_picture(const Request& r, const Design& d, const FamilyDesign& f) {
  const Subject s = family_subject(r, d, f);
  return page(s, family_legend_rows(s), family_notes(s), family_heading(f.family) + " antenna");
}

}  // namespace ombrelta::engine

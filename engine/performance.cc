// The antenna figures on the command line: options, formats, warnings and the horn's drawing.
#include "engine/performance.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/shared_numbers.h"
#include "lexical/decimal.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

// Radians in one degree: dividing by it turns the radians of antenna::Performance into degrees, as
// π/6 into 30.
constexpr double kDegree = std::numbers::pi / 180.0;

// A cross-polar level at or below this is rounding, not the design (antenna/figures.h).
constexpr double kCrossPolarNone_dB = -250.0;

// Four significant digits unless told otherwise, for text meant for a reader; the JSON and the CSV
// go through shortest() instead and lose nothing.
std::string num(double v, int digits = 4) { return message_number(v, digits); }

std::string with_unit(const std::string& number, std::string_view unit) {
  return unit.empty() ? number : number + " " + std::string(unit);
}

std::string degrees_text(double radians) { return num(radians / kDegree) + "\u00B0"; }

// One figure of the output: a number (not a number when it has none), or a condition.
struct Field {
  // fields() sets exactly one of the two. append_field tests the condition first and otherwise
  // dereferences the number, so a missing figure must be stored as not a number, not as an empty
  // optional.
  std::optional<double> number;
  std::optional<bool> condition;
};

double value_or_nan(const std::optional<double>& v) { return v ? *v : kNaN; }

// The figures in the order of kPerformanceKeys.
std::array<Field, kPerformanceKeys.size()> fields(const antenna::Performance& p) {
  // The position alone ties a value to its key, so a new figure goes to the same place here and in
  // kPerformanceKeys. One entry too few still compiles and leaves a last Field with neither member
  // set, which append_field cannot take.
  return {{
      {p.alpha / kDegree, {}},
      {p.beta / kDegree, {}},
      {p.mizuguchi_beta / kDegree, {}},
      {{}, p.mizuguchi_met},
      {{}, p.feed_in_beam},
      {value_or_nan(p.horn_blocked_fraction), {}},
      {value_or_nan(p.wavelength), {}},
      {value_or_nan(p.Dm_wavelengths), {}},
      {value_or_nan(p.Ds_wavelengths), {}},
      {value_or_nan(p.Lm_wavelengths), {}},
      {value_or_nan(p.feed_q), {}},
      {value_or_nan(p.spillover_efficiency), {}},
      {value_or_nan(p.illumination_efficiency), {}},
      {value_or_nan(p.blockage_efficiency), {}},
      {value_or_nan(p.aperture_efficiency), {}},
      {value_or_nan(p.gain_dBi), {}},
      {value_or_nan(p.edge_illumination_min_dB), {}},
      {value_or_nan(p.edge_illumination_max_dB), {}},
      // A compensated design's traced levels at rounding are none by geometrical optics: no number
      // (the JSON's cross_polar_none says so), never some −315 dB.
      {p.cross_polar_none ? kNaN : p.cross_polar_peak_dB, {}},
      {p.cross_polar_none ? kNaN : value_or_nan(p.cross_polar_integrated_dB), {}},
  }};
}

// The field as JSON (null_text "null") or CSV (null_text empty).
void append_field(std::string& out, const Field& f, std::string_view null_text) {
  // Tests whether there is a condition, not whether it holds: a condition that is false is still
  // written, as "false".
  if (f.condition) {
    out += *f.condition ? "true" : "false";
  } else if (std::isfinite(*f.number)) {
    // Reached for finite numbers only, as JSON has no spelling for infinity or not a number; those
    // take null_text.
    out += shortest(*f.number);
  } else {
    out += null_text;
  }
}

}  // namespace

// ---- Length units and the wavelength ------------------------------------------------------------

std::optional<double> metres_per_unit(std::string_view name) {
  // The name has to match a row of the table as it is spelled; no other spelling is tried.
  const auto* const u = std::ranges::find(kLengthUnits, name, &LengthUnit::name);
  if (u == std::ranges::end(kLengthUnits)) return std::nullopt;
  return u->metres;
}

// λ = c/f: f in GHz is f·1e9 Hz, λ in metres c/(f·1e9), and in a unit of `metres_per_unit` metres
// that divided by its size.
double wavelength_in_unit(double frequency_GHz, double metres_per_unit) {
  // 10 GHz gives 299792458 / 1e10 = 0.0299792458 m, and with a unit of 0.001 m that is 29.9792458
  // units.
  return kSpeedOfLight / (frequency_GHz * 1e9) / metres_per_unit;
}

// ---- The options ------------------------------------------------------------------------------------

const PerformanceOptionInfo& performance_option_info(PerformanceOption option) {
  // Each option must have its row in kPerformanceOptions, since the result is dereferenced with no
  // fallback; the assert reports a missing one in builds that keep assertions.
  const auto* row = std::ranges::find(kPerformanceOptions, option, &PerformanceOptionInfo::option);
  assert(row != kPerformanceOptions.end());
  return *row;
}

// Goes from text to decimal to double and then to the range of the option. A refusal carries the
// value 0 and a message that opens with the flag and the text as typed, so the value means
// something only when ok() holds.
OptionValue parse_performance_value(PerformanceOption option, std::string_view text) {
  const PerformanceOptionInfo& info = performance_option_info(option);
  const std::string shown = std::string(info.flag) + " " + std::string(text);
  const std::optional<Decimal> decimal = parse_decimal(text);
  if (!decimal) return {0, shown + ": not a number"};
  const double v = decimal_double(*decimal);
  // A well-formed number can still be too large for a double. Refusing it here also lets the range
  // checks below assume a finite value.
  if (!std::isfinite(v)) return {0, shown + ": beyond the largest number"};
  // There is no default case, so a compiler that warns of unhandled enumerators points to a new
  // option that has no range yet.
  switch (option) {
    case PerformanceOption::kFrequency:
      if (!(v > 0)) return {0, shown + ": a frequency is above 0 GHz"};
      break;
    case PerformanceOption::kWavelength:
      if (!(v > 0)) return {0, shown + ": a wavelength is above 0"};
      break;
    case PerformanceOption::kHorn:
      if (!(v > 0)) return {0, shown + ": a horn's diameter is above 0"};
      break;
    case PerformanceOption::kFeedTaper:
      // The taper is a level relative to the centre of the feed's beam: −10 is taken, while 0 and
      // 10 are refused.
      if (!(v < 0)) return {0, shown + ": an edge taper is below 0 dB (e.g. -10)"};
      break;
    case PerformanceOption::kFeedQ:
      if (!(v > 0)) return {0, shown + ": the exponent of a cos^q feed pattern is above 0"};
      break;
  }
  return {v, ""};
}

std::string set_performance_option(PerformanceOptions& options, PerformanceOption option, std::string_view text) {
  OptionValue v = parse_performance_value(option, text);
  // On an error this returns before the assignment, so the options keep what they held.
  if (!v.ok()) return std::move(v.error);
  // The table's row holds a pointer to the member the option fills, which spares a second switch.
  // An option given twice keeps the later value.
  options.*performance_option_info(option).field = v.value;
  return {};
}

std::string validate_performance_options(const PerformanceOptions& options, std::string_view unit) {
  // Conflicts are looked for before the unit, so two options for the same quantity are reported
  // first, whatever the unit is.
  if (options.frequency_GHz && options.wavelength) {
    return "--frequency and --wavelength both give the wavelength: give one of them";
  }
  if (options.feed_taper_dB && options.feed_q) {
    return "--feed-taper and --feed-q both give the feed pattern: give one of them";
  }
  // Only a frequency needs a known unit, to turn metres into the design's lengths; a wavelength is
  // already given in that unit.
  if (options.frequency_GHz && !metres_per_unit(unit)) {
    std::string names;
    for (const LengthUnit& u : kLengthUnits) {
      if (!names.empty()) names += ", ";
      names += u.name;
    }
    // A unit left out and a unit not in the table get different messages; both list the names that
    // would do.
    if (unit.empty()) return "--frequency needs --unit naming the design's length unit (" + names + ")";
    return "--frequency needs the design's length unit, and \"" + std::string(unit) +
           "\" is not a length unit it knows (" + names + ")";
  }
  return {};
}

antenna::AntennaInputs inputs_for(const PerformanceOptions& options, std::string_view unit) {
  antenna::AntennaInputs in;
  in.horn_diameter = options.horn_diameter;
  in.feed_q = options.feed_q;
  in.feed_taper_dB = options.feed_taper_dB;
  in.wavelength = options.wavelength;
  // The frequency replaces whatever --wavelength put there, which is harmless after
  // validate_performance_options has refused the pair. With a unit not in the table the wavelength
  // stays as it was, so validation has to come first.
  if (options.frequency_GHz) {
    if (const std::optional<double> metres = metres_per_unit(unit)) {
      in.wavelength = wavelength_in_unit(*options.frequency_GHz, *metres);
    }
  }
  return in;
}

// ---- Output -----------------------------------------------------------------------------------------

void append_performance_json(std::string& out, const antenna::Performance& p) {
  // The array has as many entries as kPerformanceKeys by its type, so one index serves both.
  const auto values = fields(p);
  out += '{';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    out += kPerformanceKeys[i];  // plain names: no escape needed
    out += "\":";
    append_field(out, values[i], "null");
  }
  out += '}';
}

void append_performance_csv_header(std::string& out) {
  for (std::size_t i = 0; i < kPerformanceKeys.size(); ++i) {
    // Commas stand between the names only, so that the caller can join these columns to others;
    // append_performance_csv does the same.
    if (i > 0) out += ',';
    out += kPerformanceKeys[i];
  }
}

void append_performance_csv(std::string& out, const antenna::Performance& p) {
  const auto values = fields(p);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    // A figure without a value still takes its place as an empty field, which keeps the row as
    // long as the header.
    append_field(out, values[i], "");
  }
}

FeedPlace feed_place(double gap, double size) {
  // Has to come before the test of the sign: a feed point on the edge may come out a hair to
  // either side of it. The size gives the scale against which a gap counts as rounding.
  if (zero_but_for_rounding(gap, size)) return FeedPlace::kOnEdge;
  // The gap is negative inside the beam. One that is not a number fails this comparison and would
  // pass for clear, which is why feed_point_check looks for that case itself.
  return gap < 0 ? FeedPlace::kInside : FeedPlace::kClear;
}

FeedPlace feed_place(const antenna::Performance& p, const DoubleDesign& d) {
  // The larger of the two lengths sets the scale of the rounding, so that the verdict does not
  // change with the design's unit.
  return feed_place(p.feed_beam_gap, std::max(std::fabs(d.DM), std::fabs(d.F)));
}

std::vector<PerformanceRow> performance_rows(const antenna::Performance& p, FeedPlace place, std::string_view unit) {
  std::vector<PerformanceRow> rows;
  const std::string length(unit);
  const auto add = [&](std::string_view label, const std::optional<double>& v, std::string value_unit,
                       bool decibels = false) {
    // A figure without a value gets no row at all, while the JSON and the CSV keep a place for it.
    if (!v || !std::isfinite(*v)) return;
    // Decibels get two decimals whatever their size, other numbers four significant digits.
    rows.push_back({label, decibels ? fixed_decimals(*v, 2) : num(*v), std::move(value_unit)});
  };
  const auto yes_no = [&](std::string_view label, bool b) { rows.push_back({label, b ? "yes" : "no", ""}); };

  add("SR axis tilt alpha", p.alpha / kDegree, "deg");
  add("Feed tilt beta", p.beta / kDegree, "deg");
  add("Mizuguchi feed tilt beta0", p.mizuguchi_beta / kDegree, "deg");
  yes_no("Mizuguchi condition met", p.mizuguchi_met);
  // On the edge neither yes nor no would be true to the numbers, so the row says so in words.
  if (place == FeedPlace::kOnEdge) {
    rows.push_back({"Feed point F2 inside the beam", "on its edge", ""});
  } else {
    yes_no("Feed point F2 inside the beam", place == FeedPlace::kInside);
  }
  add("Aperture blocked by the horn", p.horn_blocked_fraction, "");
  add("Wavelength", p.wavelength, length);
  add("Main reflector diameter", p.Dm_wavelengths, "wavelengths");
  add("Subreflector diameter", p.Ds_wavelengths, "wavelengths");
  add("MR surface to feed point", p.Lm_wavelengths, "wavelengths");
  add("Feed pattern exponent q", p.feed_q, "");
  add("Spillover efficiency", p.spillover_efficiency, "");
  add("Illumination efficiency", p.illumination_efficiency, "");
  add("Blockage efficiency", p.blockage_efficiency, "");
  add("Aperture efficiency", p.aperture_efficiency, "");
  add("Gain", p.gain_dBi, "dBi", true);
  add("Edge illumination, lowest", p.edge_illumination_min_dB, "dB", true);
  add("Edge illumination, highest", p.edge_illumination_max_dB, "dB", true);
  // A level of −315 dB is shown as "none", one of −32.5 dB as a number. A design that was not
  // traced goes to the other branch, where a level that is not finite leaves the row out. The test
  // here is on the level itself, whereas fields() goes by cross_polar_none.
  if (p.traced && p.cross_polar_peak_dB <= kCrossPolarNone_dB) {
    rows.push_back({"Cross-polar peak", "none", ""});
  } else {
    add("Cross-polar peak", p.cross_polar_peak_dB, "dB", true);
  }
  if (p.cross_polar_integrated_dB && *p.cross_polar_integrated_dB <= kCrossPolarNone_dB) {
    rows.push_back({"Cross-polar integrated", "none", ""});
  } else {
    add("Cross-polar integrated", p.cross_polar_integrated_dB, "dB", true);
  }
  return rows;
}

std::vector<std::string> performance_table_lines(const antenna::Performance& p, FeedPlace place,
                                                 std::string_view unit) {
  std::vector<std::string> lines;
  for (const PerformanceRow& r : performance_rows(p, place, unit)) {
    std::string line = "  " + std::string(r.label);
    // The min keeps the unsigned difference at 0 for a label longer than the column, where it
    // would otherwise wrap to a huge count of spaces.
    line.append(kPerformanceLabelWidth - std::min(kPerformanceLabelWidth, r.label.size()), ' ');
    line += "  " + r.value;
    if (!r.unit.empty()) line += " " + r.unit;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string mizuguchi_readout(const antenna::Performance& p, const DoubleDesign& d, std::string_view then) {
  std::string s = "The Mizuguchi condition for no cross-polarisation, tan(beta/2) = ((e+1)/(e-1))·tan(alpha/2), "
                  "needs the feed tilted by " +
                  degrees_text(p.mizuguchi_beta) + " towards the paraboloid axis";
  // From here on each step adds to the sentence and returns once the case is settled: condition
  // met, cone off the subreflector, axis past the rim, or the plain difference in tilt.
  if (p.mizuguchi_met) return s + ": the design meets it.";
  s += "; it is tilted by " + degrees_text(p.beta);
  // Tested before the axis alone, being the graver case: with the whole cone off the subreflector,
  // a remark on spilled power would say too little.
  if (p.mizuguchi_cone_misses_subreflector) {
    s += ". Tilted so far, the feed's cone (Te " + degrees_text(d.THE) + ") misses the subreflector";
    if (p.mizuguchi_axis_off_sheet) s += " and its axis the whole hyperboloid";
    s += ": the design cannot be compensated by tilting the feed alone";
    // `then` is joined in mid-sentence and the full stop follows it, so it should come without
    // one. performance_warnings gives the same text an entry of its own.
    if (!then.empty()) s += "; " + std::string(then);
    return s + ".";
  }
  if (p.mizuguchi_axis_off_subreflector) {
    return s + ". Tilted so far, the feed's axis points past the subreflector rim (Te " + degrees_text(d.THE) +
           ") and much of its power spills past it.";
  }
  return s + ".";
}

std::vector<std::string> performance_warnings(const antenna::Performance& p, const DoubleDesign& d,
                                              std::string_view unit, std::string_view then) {
  std::vector<std::string> w;
  const auto length = [&](double v) { return with_unit(num(v), unit); };
  switch (feed_place(p, d)) {
    case FeedPlace::kInside:
      // The sign is turned because the gap is negative inside: a gap of −0.2 is told as 0.2 from
      // the edge.
      w.push_back("the feed point F2 lies inside the main reflector's beam, " + length(-p.feed_beam_gap) +
                  " from its edge: a horn there blocks part of the aperture");
      break;
    case FeedPlace::kOnEdge:
      w.emplace_back(kFeedOnBeamEdge);
      break;
    case FeedPlace::kClear:
      break;
  }
  // A fraction of 0.0123 is told as 1.23%. A horn that blocks nothing gives no warning, and the
  // efficiency is added only when it is a finite number.
  if (p.horn_blocked_fraction && *p.horn_blocked_fraction > 0) {
    std::string s = "the horn's shadow covers " + num(100.0 * *p.horn_blocked_fraction, 3) + "% of the aperture";
    if (p.blockage_efficiency && std::isfinite(*p.blockage_efficiency)) {
      s += ", a blockage efficiency of " + num(*p.blockage_efficiency);
      if (p.blockage_from_uniform_aperture) s += " (for a uniform aperture: no feed pattern was given)";
    }
    w.push_back(std::move(s));
  }
  // The flag is set only where there is a wavelength to measure by: Ds_wavelengths and wavelength
  // are dereferenced on the strength of it, and so are their counterparts for the main reflector
  // below.
  if (p.subreflector_small && *p.subreflector_small) {
    w.push_back("the subreflector is " + num(*p.Ds_wavelengths, 3) + " wavelengths across (Ds " + length(d.DS) +
                ", wavelength " + length(*p.wavelength) + "), under the " +
                num(antenna::kSubreflectorMinWavelengths) +
                " that geometrical optics needs: its spillover, edge taper and cross-polarisation are rough");
  }
  if (p.main_reflector_small && *p.main_reflector_small) {
    w.push_back("the main reflector is " + num(*p.Dm_wavelengths, 3) + " wavelengths across (Dm " + length(d.DM) +
                ", wavelength " + length(*p.wavelength) + "), under " +
                num(antenna::kMainReflectorMinWavelengths) +
                ": its gain and efficiencies are rough estimates");
  }
  if (!p.mizuguchi_met && p.mizuguchi_cone_misses_subreflector) {
    w.push_back("cancelling the cross-polarisation (the Mizuguchi condition) needs the feed tilted by " +
                degrees_text(p.mizuguchi_beta) + ", which turns its cone (Te " + degrees_text(d.THE) +
                ") off the subreflector: the design cannot be compensated by tilting the feed alone");
    // An entry of its own, following directly the warning it continues, so the order of the two
    // matters.
    if (!then.empty()) w.emplace_back(then);
  }
  if (!p.traced) {
    w.emplace_back("not every ray of the feed's cone reaches the aperture: the traced figures (efficiencies, edge "
                "illumination, cross-polarisation) have no value");
  }
  return w;
}

CheckResult feed_point_check(const antenna::Performance& p, double size, std::string_view unit) {
  CheckResult c;
  c.name = "feed_point";
  c.what = "the feed point F2 lies outside the main reflector's beam";
  c.value = p.feed_beam_gap;
  c.test = Test::kAtLeast;
  c.limit = 0;
  c.measure.assign(unit);
  // The plain comparison of the gap with 0; the edge case below may overrule it.
  c.pass = meets(c.value, c.test, c.limit);
  c.measured = !std::isnan(c.value);
  // Rounding alone could make a feed point on the edge fail, so it passes with a warning, on
  // whichever side of 0 the gap fell.
  if (feed_place(c.value, size) == FeedPlace::kOnEdge) {
    c.pass = true;
    c.warning = true;
    c.message = std::string(kFeedOnBeamEdge);
  } else if (!c.pass) {
    // A gap of −0.3 is told as 0.3 inside the beam. One that is not a number has no distance to
    // tell and gets the other message, with `measured` false.
    c.message = c.measured ? "the feed point F2 lies " + with_unit(num(-c.value), unit) +
                                 " inside the main reflector's beam: a horn there blocks part of the aperture"
                           : "the feed point's place against the beam is not a number";
  }
  return c;
}

// ---- The horn in the drawing ----------------------------------------------------------------------

// The feed axis points along (cos a, −sin a) (a = THO for a classical design: from F2 towards F1);
// the segment runs at right angles to it in the plane, along u = (sin a, cos a), from
// F2 − (D/2)·u to F2 + (D/2)·u. Along it y = y_F2 + t·cos a for t in [−D/2, D/2]: it lies inside
// the beam where beam_lower < y < beam_upper, the interval of t between (beam_lower − y_F2)/cos a
// and (beam_upper − y_F2)/cos a (either way round as cos a is positive or negative), cut to the
// segment. With cos a = 0 the segment runs along x at the one height y_F2.
HornDrawing horn_drawing(const DoubleDesign& d, double horn_diameter) {
  // For a classical design F1 is the origin: going 2C from this point along the feed axis (cos
  // THO, −sin THO) leads back to (0, 0).
  return horn_drawing({-2.0 * d.C * std::cos(d.THO), 2.0 * d.C * std::sin(d.THO)}, d.THO, horn_diameter, d.XCEN, d.DM);
}

// With angle 0, centre y 0.8, diameter 0.4 and a beam from 0.9 to 1.9, t1 = 0.1 and t2 = 1.1. Cut
// to [−0.2, 0.2] this leaves t from 0.1 to 0.2, so the blocked part runs from y = 0.9 to y = 1.0.
HornDrawing horn_drawing(Vec2 feed_point, double feed_angle, double horn_diameter, double xcen, double dm) {
  HornDrawing h;
  const double c = std::cos(feed_angle);
  const double s = std::sin(feed_angle);
  h.centre = feed_point;
  const double half = horn_diameter / 2.0;
  const auto at = [&](double t) { return Vec2{h.centre.x + t * s, h.centre.y + t * c}; };
  // The end of the smaller y is at t = −D/2 when cos a > 0; for cos a = 0 the smaller x.
  const double lower_t = c > 0 ? -half : c < 0 ? half : s >= 0 ? -half : half;
  h.lower_end = at(lower_t);
  h.upper_end = at(-lower_t);
  h.beam_lower = xcen - dm / 2.0;
  h.beam_upper = xcen + dm / 2.0;

  double from = -half;
  double to = half;
  // The cosine of π/2 in doubles is about 6e-17, not 0, and takes this branch too. The bounds are
  // then huge: of opposite signs for a centre inside the beam, which keeps the whole segment, and
  // of the same sign for one outside, which leaves nothing.
  if (c != 0) {
    const double t1 = (h.beam_lower - h.centre.y) / c;
    const double t2 = (h.beam_upper - h.centre.y) / c;
    // min and max put t1 and t2 in order, since a negative cosine swaps them. A segment wholly
    // outside the beam ends with from above to.
    from = std::max(from, std::min(t1, t2));
    to = std::min(to, std::max(t1, t2));
  } else if (!(h.beam_lower < h.centre.y && h.centre.y < h.beam_upper)) {
    to = from;  // the whole segment at a height outside the beam
  }
  // Strict, so a horn that just touches the beam's edge blocks nothing.
  h.blocks = from < to;
  if (h.blocks) {
    // From the lower-y end of the part to its upper-y end, as the segment's ends.
    const bool increasing = lower_t < 0;
    // When the cosine is negative y falls as t grows, so the two ends are exchanged and
    // blocked_from stays on the side of lower_end.
    h.blocked_from = at(increasing ? from : to);
    h.blocked_to = at(increasing ? to : from);
  }
  return h;
}

}  // namespace ombrelta::engine

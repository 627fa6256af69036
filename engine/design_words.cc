/*
 * Puts a request and its solved designs into the words and numbers that the writers print. Designs
 * take three routes: those with d.family set are judged by family_failures, other complete() ones
 * by their doubles in d.exact, and the dialogue's by the floats in d.g. design_status,
 * design_warnings and has_figures must choose the same route for a design, or its status, its
 * warnings and its figures would disagree. The functions keep no state between calls and work from
 * their arguments and the fixed tables. Those that explain a missing design read d.none, so they
 * are for points that have none.
 */
#include "engine/design_words.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "complete/families.h"
#include "engine/json_csv.h"
#include "engine/parameters.h"
#include "engine/performance.h"
#include "engine/quantities.h"
#include "engine/soundness.h"
#include "geometry/degrees.h"
#include "geometry/family.h"
#include "geometry/forward.h"
#include "geometry/rtflsp.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

// Floats go through append_float and not through shortest, which would see the float widened to a
// double and write digits nobody typed: 0.1f widened is 0.10000000149011612.
std::string float_text(float v) {
  std::string s;
  append_float(s, v);
  return s;
}

// Walks the member pointers of kQuantities, so a quantity added to that table is tested here with
// no further change.
bool all_finite(const DesignGeometry& g) {
  return std::ranges::all_of(kQuantities, [&g](const QuantityInfo& q) { return std::isfinite(g.*q.field); });
}

}  // namespace

// Builds the line from left to right: the set, then a margin, the sweeps, the unit and the angles'
// unit. An option number of 0 means the set is no menu option, and the line then starts with the
// symbols.
std::string run_title(const Request& r) {
  std::string s = r.option != 0 ? "Option " + std::to_string(r.option) + ": " + given_symbols(r) + " prescribed"
                                 : given_symbols(r) + " prescribed";
  // The family heads the title of any other than the dialogue's, whose title stays as it was.
  if (r.family != Family::kClassicalCassegrain) {
    std::string name(family_name(r.family));
    // Shifts the first letter to upper case, 'c' to 'C'. This needs a name that is not empty and
    // starts with a lower-case ASCII letter.
    name.front() = static_cast<char>(name.front() - 'a' + 'A');
    s = name + ", " + (r.option != 0 ? "option " + std::to_string(r.option) + ": " : std::string()) +
        given_symbols(r) + " prescribed";
  }
  // A margin of 0 stands for no margin and is left unsaid.
  if (r.margin != 0) s += ", clearance margin " + shortest(r.margin);
  for (std::size_t k = 0; k < r.sweeps.size(); ++k) {
    const SweepAxis& a = r.sweeps[k];
    // The first axis follows a comma and a further one "and": ", To from 30 to 60 by 10 and Te
    // from 5 to 9 by 1".
    s += k == 0 ? ", " : " and ";
    s += std::string(axis_symbol(a)) + " from " + float_text(a.start) + " to " + float_text(a.stop) +
         " by " + float_text(a.step);
  }
  s += r.unit.empty() ? "; lengths in the unit of the values given" : "; lengths in " + r.unit;
  return s + ", angles in degrees";
}

// Angles are stored in radians and converted only on the way out, so g itself stays usable by the
// geometry.
float shown(const QuantityInfo& q, const DesignGeometry& g) {
  return q.dimension == Dimension::kAngle ? degrees(g.*q.field) : g.*q.field;
}

std::vector<std::string> warning_texts(const Design& d, bool non_finite) {
  std::vector<std::string> texts;
  // A count of 0 adds nothing, 1 adds the message alone, and 3 adds the message followed by " (3
  // searches)".
  const auto root_finder = [&](int count, std::string_view message) {
    if (count == 0) return;
    std::string s(message);
    if (count > 1) s += " (" + std::to_string(count) + " searches)";
    texts.push_back(std::move(s));
  };
  root_finder(d.warnings.not_bracketed, kNotBracketed);
  root_finder(d.warnings.too_many_iterations, kTooManyIterations);
  if (!d.warnings.other.empty()) texts.push_back(d.warnings.other);
  // With non_finite false the caller gets the root finder's messages and d.warnings.other only.
  if (!non_finite) return texts;
  std::string not_a_number;
  std::string infinite;
  for (const QuantityInfo& q : kQuantities) {
    const float v = d.g.*q.field;
    if (std::isfinite(v)) continue;
    // The reference picks which of the two lists this quantity joins. NaN and infinity are kept
    // apart because they are explained differently below: values that close no real design, and a
    // division by zero.
    std::string& list = std::isnan(v) ? not_a_number : infinite;
    list += list.empty() ? "" : ", ";
    list += q.name;
  }
  if (!not_a_number.empty()) {
    texts.push_back("not a number: " + not_a_number + " (the prescribed values close no real design)");
  }
  if (!infinite.empty()) texts.push_back("infinite: " + infinite + " (a division by zero in the geometry)");
  return texts;
}

// The order of the tests is the order of precedence. A missing design is settled first, so the
// lines after it judge only a design that exists. Family and complete designs end as ok or unsound
// here; only the dialogue's can reach "not finite" or "warning". Finiteness comes before
// physical(), so a NaN is reported as such and not as a failed condition.
Status design_status(const Design& d) {
  if (d.solutions == 0) return Status::kNoDesign;
  if (d.family) return family_failures(*d.family).empty() ? Status::kOk : Status::kUnsound;
  if (d.complete()) return physical(d.exact) ? Status::kOk : Status::kUnsound;
  if (!all_finite(d.g)) return Status::kNotFinite;
  if (!physical(to_double(d.g))) return Status::kUnsound;
  return d.warnings.any() ? Status::kWarning : Status::kOk;
}

std::string_view status_text(Status s) {
  // There is no default label, so a compiler that warns about unhandled enumerators points here
  // when Status grows. kNotFinite leaves the switch to share the final return, which gives every
  // path a value.
  switch (s) {
    case Status::kOk:
      return "ok";
    case Status::kWarning:
      return "warning";
    case Status::kUnsound:
      return "unsound";
    case Status::kNoDesign:
      return "no design";
    case Status::kNotFinite:
      break;
  }
  return "not finite";
}

namespace {

// A family design's warnings: each condition of its family's physical domain it fails, then, for a
// physical one, its figures' (performance_warnings: F2 in the beam only where it lies there, the
// exception in a compensated design, whose F2 stands beyond the paraboloid axis).
std::vector<std::string> family_warnings(const Design& d, std::string_view unit) {
  const std::vector<FamilyPhysical> failed = family_failures(*d.family);
  std::vector<std::string> texts;
  std::ranges::transform(failed, std::back_inserter(texts), [&d](FamilyPhysical c) {
    return std::string(family_rule(d.family->family, c)) + " fails";
  });
  if (!texts.empty()) return texts;
  return performance_warnings(d.performance, d.wide(), unit, compensation_words(d));
}

}  // namespace

// A complete-solver point without a design gets its one line and returns before any check that
// would read a design. The other lists start with what is wrong with the geometry, and the
// figures' warnings come last.
std::vector<std::string> design_warnings(const Design& d, std::string_view unit) {
  if (d.complete() && d.solutions == 0) return {"no design: " + no_design_reason(d, unit)};
  if (d.family) return family_warnings(d, unit);
  std::vector<std::string> texts;
  if (d.complete()) {
    texts = unsound_reasons(d.exact, unit, false);
  } else {
    texts = warning_texts(d);
    // The quantities that are not finite are named by warning_texts already.
    std::vector<std::string> reasons = unsound_reasons(d.g, unit, false);
    // The strings are moved, not copied; reasons is not read again after this.
    texts.insert(texts.end(), std::make_move_iterator(reasons.begin()), std::make_move_iterator(reasons.end()));
  }
  // The antenna's, of a physical design (the figures of any other mean nothing, and the lines above
  // say why): F2 in the beam always, the others as their inputs open them.
  if (!physical(d.wide())) return texts;
  std::vector<std::string> figures = performance_warnings(d.performance, d.wide(), unit, compensation_words(d));
  texts.insert(texts.end(), std::make_move_iterator(figures.begin()), std::make_move_iterator(figures.end()));
  return texts;
}

// Asks only whether the design exists and is physical. The root finder's complaints do not count,
// so a design whose status is "warning" can still have figures.
bool has_figures(const Design& d) {
  if (d.family) return d.solutions > 0 && family_failures(*d.family).empty();
  return d.solutions > 0 && physical(d.wide());
}

// Compares member pointers, not names: a quantity is prescribed when one of the request's
// parameters points to the same field of DesignGeometry.
bool prescribed(const Request& r, float DesignGeometry::*field) {
  return std::any_of(r.params.begin(), r.params.end(), [field](Param p) { return param_info(p).field == field; });
}

bool margin_swept(const Request& r) {
  return std::ranges::any_of(r.sweeps, [](const SweepAxis& a) { return a.margin; });
}

// Keeps the order of r.params, with one space between symbols and none at the ends.
std::string given_symbols(const Request& r) {
  std::string s;
  for (const Param p : r.params) {
    if (!s.empty()) s += ' ';
    s += param_info(p).symbol;
  }
  return s;
}

// Lower case, unlike the "Option 1" of run_title, so that it can stand inside a longer title.
std::string title_set(const Request& r) {
  return r.option != 0 ? "option " + std::to_string(r.option) : given_symbols(r) + " prescribed";
}

// The order of the returns matters: prescribed values and a swept margin come before the test for
// a missing design, so a row with no design still shows what was asked. The index i must be below
// kQuantities.size().
double quantity_value(const Request& r, const Design& d, std::size_t i) {
  const QuantityInfo& q = kQuantities[i];
  if (!d.complete()) return static_cast<double>(shown(q, d.g));
  const auto* given = std::find_if(r.params.begin(), r.params.end(),
                                   [&q](Param p) { return param_info(p).field == q.field; });
  // d.typed is indexed by the Param's own value, not by its place in r.params. The value returns
  // unconverted, as an angle is typed in degrees already.
  if (given != r.params.end()) return d.typed[static_cast<std::size_t>(*given)];
  // A swept margin as typed, as a swept parameter is: the design's CLR is it to rounding.
  if (q.field == &DesignGeometry::CLR && margin_swept(r)) return d.margin;
  if (d.solutions == 0) return std::numeric_limits<double>::quiet_NaN();
  const double v = exact_quantity(d.exact, i);
  // The solver's angles are in radians; dividing by kRadiansPerDegree gives degrees.
  return q.dimension == Dimension::kAngle ? v / kRadiansPerDegree : v;
}

std::string table_number(const std::string& text, double v, int digits) {
  // The significant digits of the mantissa: those between the first and the last that are not 0.
  const std::string_view mantissa = std::string_view(text).substr(0, text.find_first_of("eE"));
  const auto first = mantissa.find_first_of("123456789");
  const auto last = mantissa.find_last_of("123456789");
  // Must come before the arithmetic below, since first and last are both npos here.
  if (first == std::string_view::npos) return text;  // a zero
  // The span from first to last, less a decimal point inside it. "1200" spans "12" and counts 2;
  // "1.05e-7" spans "1.05", 4 characters less the point, and counts 3; "0.105" spans "105" and
  // counts 3. Zeros between the two ends count, those outside do not.
  const auto count = static_cast<int>(last - first + 1 -
                                      static_cast<std::size_t>(std::count(mantissa.begin() + static_cast<std::ptrdiff_t>(first),
                                                                          mantissa.begin() + static_cast<std::ptrdiff_t>(last), '.')));
  return count <= digits ? text : significant(v, digits);
}

std::string quantity_text(const Request& r, const Design& d, std::size_t i, int digits) {
  const double v = quantity_value(r, d, i);
  if (!std::isfinite(v)) return {};
  // The dialogue's value was a float before quantity_value widened it, so casting it back loses
  // nothing and restores its short decimal.
  const std::string text = d.complete() ? shortest(v) : float_text(static_cast<float>(v));
  return digits > 0 ? table_number(text, v, digits) : text;
}

namespace {

// "0.31..0.52", "above 0.31", "below 0.52": an interval of a prescribed value as typed.
std::string interval_text(const Interval& in, bool angle) {
  // Intervals of an angle are held in radians and need the factor to degrees; other values are
  // written as they are. Both ends are rounded to 6 significant digits.
  const double scale = angle ? 1 / kRadiansPerDegree : 1;
  const std::string lo = significant(in.lo * scale, 6);
  const std::string hi = significant(in.hi * scale, 6);
  // An end flagged as a bound is not printed. Both flags together must be tested first, or the
  // next line would answer "below" for an interval with no limit to tell.
  if (in.lo_bound && in.hi_bound) return "anywhere in its domain";
  if (in.lo_bound) return "below " + hi;
  if (in.hi_bound) return "above " + lo;
  return "in " + lo + ".." + hi;
}

}  // namespace

std::string no_design_reason(const NoDesign& none, std::string_view unit) {
  // The first failure said with the values of the closure that came nearest to a design: "Te 17°
  // is not below THS 16.13°: …" tells more than the rule alone.
  if (none.nearest) {
    const std::vector<std::string> reasons = unsound_reasons(*none.nearest, unit);
    // If the nearest closure fails no condition there is nothing to quote, and the answer falls
    // through to the lines below. The test also keeps front() off an empty list.
    if (!reasons.empty()) return reasons.front();
  }
  // No angle THS closes the relations at all: no candidate to name a failed condition of. (The
  // engine says so too of parameters that fix no design, which the command line refuses before
  // anything is solved.)
  if (!none.first_failure) return std::string(kNoAntennaHasThese);
  return none.why;
}

std::string no_design_reason(const Design& d, std::string_view unit) {
  // d.none is read without a test, so the caller must know that the point has no design.
  if (d.family_kind != Family::kClassicalCassegrain) return d.none->why;
  return no_design_reason(*d.none, unit);
}

// The first line says why, and one more follows for each entry of d.none->feasible.
std::vector<std::string> no_design_lines(const Request& r, const Design& d) {
  std::vector<std::string> lines{"no design: " + no_design_reason(d, r.unit)};
  for (const FeasibleRange& range : d.none->feasible) {
    const ParamInfo& info = param_info(range.param);
    // Collects the values that stay fixed while this parameter varies, as typed: "Dm=1, F=3,
    // Te=10" for a range of Ds. A margin other than 0 is held as well and is added last.
    std::string held;
    for (const Param p : r.params) {
      if (p == range.param) continue;
      if (!held.empty()) held += ", ";
      held += std::string(param_info(p).symbol) + "=" + shortest(d.typed[static_cast<std::size_t>(p)]);
    }
    if (d.margin != 0) held += ", CLR=" + shortest(d.margin);
    std::string line = "no design: ";
    if (range.intervals.empty()) {
      line += "no value of " + std::string(info.symbol) + " gives a design";
    } else {
      line += std::string(info.symbol) + " must lie ";
      for (std::size_t k = 0; k < range.intervals.size(); ++k) {
        // Separate intervals are alternatives: "Ds must lie below 0.2 or in 0.31..0.52".
        if (k > 0) line += " or ";
        line += interval_text(range.intervals[k], info.angle);
      }
    }
    line += " (";
    line += held;
    line += " held)";
    lines.push_back(std::move(line));
  }
  return lines;
}

// Call it only where has_family_figures holds, as the CSV writer does. Angles leave in degrees,
// and horn_gap stays empty when the request gives no horn diameter, which is not the same as a gap
// of 0.
FamilyFigures family_figures(const Request& r, const Design& d) {
  const FamilyDesign f = family_of(d);
  FamilyFigures out;
  out.alpha = f.ALPHA / kRadiansPerDegree;
  out.beta = f.BETA / kRadiansPerDegree;
  out.axis = feed_axis(f);
  out.f2_gap = f.F2_GAP;
  if (r.performance.horn_diameter) out.horn_gap = horn_gap(f, *r.performance.horn_diameter);
  return out;
}

bool has_family_figures(const Design& d) { return has_figures(d); }

std::string compensation_words(const Design& d) {
  if (!d.complete() || is_compensated(d.family_kind)) return {};
  const std::string_view compensated = is_gregorian(d.family_kind) ? "Gregorian" : "Cassegrain";
  std::string s = "the compensated geometry (--compensated) tilts the subreflector axis as well";
  // Each case finishes the sentence begun in s. kNeedsMargin leaves the switch for the last
  // return, which joins with a colon where the others use a comma.
  switch (d.compensation) {
    case Compensation::kNotSought:
      return s + ", which cancels the cross-polarisation wherever it has a design";
    case Compensation::kDesign:
      return s + ", and with the same four values" + (d.margin != 0 ? " and margin" : "") +
             " gives a design with no cross-polarisation by geometrical optics";
    case Compensation::kNone:
      return s + ", but the compensated " + std::string(compensated) + " has no design at these values";
    case Compensation::kNeedsMargin:
      break;
  }
  return s + ": the compensated Gregorian takes these four values with a margin CLR=H, which fixes its scale";
}

}  // namespace ombrelta::engine

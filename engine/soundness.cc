/*
 * Puts into words what is wrong with a design. One path takes the conditions that
 * physical_failures reports, drops those that would only repeat a non-finite value, and phrases
 * the others with the values that fail; a float record is widened and takes the same path. The
 * other path solves the record's four prescribed values again in double and tells how far the
 * record stands from that solution. Angles are held in radians and turned into degrees for the
 * text alone, and an empty result means there is nothing to report.
 */
#include "engine/soundness.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "complete/solve_any.h"
#include "geometry/options.h"
#include "geometry/raytrace.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

// Four significant digits tell the values of a failed condition apart in all but the closest
// calls; where two values compared would read alike, more are shown.
std::string number(double v) { return significant(v, 4); }

std::string telling(double v, double other) {
  int digits = 4;
  while (digits < 17 && significant(v, digits) == significant(other, digits)) ++digits;
  return significant(v, digits);
}

constexpr double kDegree = std::numbers::pi / 180;

std::string length(std::string_view name, double v, std::string_view unit) {
  std::string s(name);
  s += ' ';
  s += number(v);
  if (!unit.empty()) {
    s += ' ';
    s += unit;
  }
  return s;
}

std::string not_positive(std::string_view name, double v, std::string_view unit, std::string_view why) {
  return length(name, v, unit) + " is not positive: " + std::string(why);
}

// The SR edge at THO − THS stands DS/(2·sin THS) from F1, the MR point on the same ray
// 2·F/(1 + cos(THO − THS)) (geometry/forward.cc, kSrInFront): both distances, with the digits
// that tell them apart.
std::string beyond_main_reflector(const DoubleDesign& d, std::string_view unit) {
  const double edge = d.DS / (2 * std::sin(d.THS));
  // With ψ = THO − THS, 1 + cos ψ equals 2·cos²(ψ/2), so the distance becomes F/cos²(ψ/2): at ψ =
  // 60° both forms give F/0.75. Near 180° the sum would subtract nearly equal numbers and lose
  // digits, which the square does not.
  const double cos_half = std::cos((d.THO - d.THS) / 2);
  const double mr = d.F / (cos_half * cos_half);  // 2·F/(1 + cos ψ), without its cancellation
  const auto with_unit = [&](std::string s) {
    if (!unit.empty()) (s += ' ') += unit;
    return s;
  };
  const std::string rule = ": the subreflector must stand in front of the main reflector";
  // Distances equal to twelve digits count as touching. Otherwise telling would go on to digits
  // that hold little but rounding and present them as a real gap.
  if (significant(edge, 12) == significant(mr, 12)) {
    return "the subreflector's lower edge lies on the main reflector, " + with_unit(number(mr)) + " from F1" + rule;
  }
  std::string s = "the subreflector's lower edge, ";
  s += telling(edge, mr);
  if (!unit.empty()) (s += ' ') += unit;
  s += " from F1, is not nearer to F1 than the main reflector, ";
  s += telling(mr, edge);
  if (!unit.empty()) (s += ' ') += unit;
  s += " on the same ray";
  s += rule;
  return s;
}

// Whether a condition compares a quantity that is not finite: said once by kFinite, it would only
// repeat "nan" here.
bool compares_non_finite(Physical c, const DoubleDesign& d) {
  using enum Physical;
  const auto bad = [](std::initializer_list<double> values) {
    return std::ranges::any_of(values, [](double v) { return !std::isfinite(v); });
  };
  // The quantities listed for a condition are those its message prints, so the two switches must
  // change together. A condition without a case here falls through to false and is phrased even
  // when its values are not finite.
  switch (c) {
    case kFinite:
      return false;
    case kFPositive:
      return bad({d.F});
    case kDmPositive:
      return bad({d.DM});
    case kDsPositive:
      return bad({d.DS});
    case kTePositive:
      return bad({d.THE});
    case kTeBelowThs:
      return bad({d.THE, d.THS});
    case kThsBelowTo:
    case kSumBelow180:
      return bad({d.THS, d.THO});
    case kEccAboveOne:
      return bad({d.ECC});
    case kCPositive:
      return bad({d.C});
    case kAPositive:
      return bad({d.A});
    case kLmPositive:
      return bad({d.DISTM});
    case kSrInFront:
      return bad({d.DS, d.F, d.THO, d.THS});
  }
  return false;
}

}  // namespace

std::vector<std::string> unsound_reasons(const DoubleDesign& d, std::string_view unit, bool finite_line) {
  using enum Physical;
  std::vector<std::string> lines;
  const double te = d.THE / kDegree;
  const double ths = d.THS / kDegree;
  const double to = d.THO / kDegree;
  // The conditions are not tested again here, only phrased, and the order of physical_failures is
  // kept because callers take the first line as the root cause.
  for (const Physical c : physical_failures(d)) {
    if (compares_non_finite(c, d) || (c == kFinite && !finite_line)) continue;
    switch (c) {
      case kFinite:
        lines.emplace_back("a quantity of the design is not a finite number: the relations have no solution here");
        break;
      case kFPositive:
        lines.push_back(not_positive("F", d.F, unit, "the main reflector needs a positive focal length"));
        break;
      case kDmPositive:
        lines.push_back(not_positive("Dm", d.DM, unit, "the main reflector needs a positive diameter"));
        break;
      case kDsPositive:
        lines.push_back(not_positive("Ds", d.DS, unit, "the subreflector needs a positive diameter"));
        break;
      case kTePositive:
        lines.push_back("Te " + number(te) + "° is not positive: the feed must see the subreflector under an angle");
        break;
      case kTeBelowThs:
        lines.push_back("Te " + telling(te, ths) + "° is not below THS " + telling(ths, te) +
                        "°: a Cassegrain subreflector needs Te < THS");
        break;
      case kThsBelowTo:
        lines.push_back("THS " + telling(ths, to) + "° is not below To " + telling(to, ths) +
                        "°: an offset main reflector lies wholly on one side of its axis, THS < To");
        break;
      case kSumBelow180:
        lines.push_back("To + THS " + number(to + ths) +
                        "° is not below 180°: the upper main reflector edge would lie behind F1");
        break;
      case kEccAboveOne:
        // Compared with 1 so that a near miss stays visible: 0.99996 would round to 1 at four
        // digits and is shown with five.
        lines.push_back("ECC " + telling(d.ECC, 1) + " is not above 1: the subreflector is no hyperboloid");
        break;
      case kCPositive:
        lines.push_back(not_positive("C", d.C, unit, "the subreflector's foci must be apart"));
        break;
      case kAPositive:
        lines.push_back(not_positive("A", d.A, unit, "the hyperboloid needs a positive semi-axis"));
        break;
      case kLmPositive:
        lines.push_back(not_positive("Lm", d.DISTM, unit, "the feed must stand in front of the main reflector"));
        break;
      case kSrInFront:
        lines.push_back(beyond_main_reflector(d, unit));
        break;
    }
  }
  return lines;
}

std::vector<std::string> unsound_reasons(const DesignGeometry& g, std::string_view unit, bool finite_line) {
  return unsound_reasons(to_double(g), unit, finite_line);
}

std::string search_shortfall(const DesignGeometry& g, int option, std::string_view unit) {
  // The exact design of the record's own four prescribed values (the floats, widened), and of
  // several the one whose THS the search was after.
  const DoubleDesign record = to_double(g);
  Prescription p;
  const std::array<Param, 4>& set = option_spec(option).prescribed;
  for (std::size_t i = 0; i < 4; ++i) p.given[i] = {set[i], param_value(record, set[i])};
  const std::vector<DoubleDesign> exact = solve_any(p);
  // Both tests must precede the search for the nearest design: min_element on an empty list gives
  // an iterator that may not be dereferenced, and with a THS that is not a number every comparison
  // is false, so the first design would win whatever its angles.
  if (exact.empty() || !std::isfinite(record.THS)) return {};
  const auto off_ths = [&](const DoubleDesign& d) { return std::fabs(d.THS - record.THS); };
  const auto closer = [&](const DoubleDesign& a, const DoubleDesign& b) { return off_ths(a) < off_ths(b); };
  // Four values can close several designs. Measured against the wrong one, a search that ended
  // well would seem to have stopped short.
  const DoubleDesign& nearest = *std::ranges::min_element(exact, closer);
  // The solved angles: THS always, To and Te where the option does not prescribe them.
  struct Angle {
    const char* name;
    double DoubleDesign::*field;
    bool solved;
  };
  // A prescribed angle went into the exact solve unchanged, so comparing it would say nothing
  // about the search. THS is not among the parameters that can be prescribed and is therefore
  // compared under every option.
  const auto solved = [&](Param q) { return std::find(set.begin(), set.end(), q) == set.end(); };
  const Angle angles[] = {{"THS", &DoubleDesign::THS, true},
                          {"To", &DoubleDesign::THO, solved(Param::kTHO)},
                          {"Te", &DoubleDesign::THE, solved(Param::kTHE)}};
  std::string off;
  for (const Angle& a : angles) {
    const double got = record.*a.field;
    const double want = nearest.*a.field;
    // The tolerance is in radians, as are both angles. Written as a negated "greater than", the
    // test also skips a difference that is not a number.
    if (!a.solved || !(std::fabs(got - want) > kTraceSearched)) continue;
    if (!off.empty()) off += ", ";
    (((off += a.name) += ' ') += telling(got / kDegree, want / kDegree)) += "° where they give ";
    (off += telling(want / kDegree, got / kDegree)) += "°";
  }
  // Scaling the tolerance by F makes the verdict independent of the unit: in millimetres,
  // clearance and F are both 1000 times their size in metres. The text can name 0 as the clearance
  // because no margin was set in the prescription above.
  if (std::fabs(record.CLR - nearest.CLR) > kTraceSearched * std::fabs(nearest.F)) {
    if (!off.empty()) off += ", ";
    (off += "CLR ") += number(record.CLR);
    if (!unit.empty()) (off += ' ') += unit;
    off += " where they give 0";
  }
  if (off.empty()) return {};
  return "the float search stopped short of the design its relations close: " + off;
}

}  // namespace ombrelta::engine

#include "cli/check.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "cli/performance.h"
#include "cli/soundness.h"
#include "cli/vec.h"
#include "geometry/forward.h"
#include "lexical/number_text.h"

namespace ombrelta::cli {

namespace {

// A measured value in a message: four significant digits, unless more are asked for.
std::string num(double v, int digits = 4) { return message_number(v, digits); }

constexpr double kDegree = std::numbers::pi / 180;

// The departures of a trace that did not reach the aperture: none measured.
Departures untraced_departures() {
  Departures d{};
  for (double* v : {&d.a_semi_axis, &d.focus_image, &d.sr_edge_angle, &d.chord, &d.mr_edge, &d.aperture,
                    &d.centre, &d.collimation, &d.path_length, &d.feed_distance, &d.thv, &d.clearance_gap,
                    &d.clearance}) {
    *v = kNaN;
  }
  return d;
}

// The check a trace fault answers: where the rays stopped. A feed ray that misses the
// subreflector leaves its edges unseen at THO ± THS; a subreflector beyond the main reflector is
// the subreflector check's own failure; a ray that misses the main reflector leaves the aperture
// unspanned. The faults of the design's own numbers (not finite, no paraboloid, no hyperbola)
// fail the physical check in nearly every case; when they do not, the first traced check.
CheckId fault_check(TraceFault fault) {
  switch (fault) {
    case TraceFault::kMissesSubreflector:
      return CheckId::kEdges;
    case TraceFault::kSubreflectorOutside:
      return CheckId::kSubreflector;
    case TraceFault::kMissesMainReflector:
      return CheckId::kAperture;
    case TraceFault::kNone:
    case TraceFault::kNotFinite:
    case TraceFault::kNoParaboloid:
    case TraceFault::kNoHyperbola:
      break;
  }
  return CheckId::kCollimation;
}


}  // namespace

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string s;
  for (const std::string& t : texts) {
    // The separator waits until the result holds some text, so an empty text at the front leaves
    // none behind: {"", "a"} gives "a", but {"a", "", "b"} gives "a; ; b".
    if (!s.empty()) s += separator;
    s += t;
  }
  return s;
}

// NaN fails because every comparison with it is false. Rewriting a case as its negated opposite,
// such as !(value > limit), would let NaN pass.
bool meets(double value, Test test, double limit) {
  switch (test) {
    case Test::kAtMost:
      return value <= limit;
    case Test::kAbove:
      return value > limit;
    case Test::kAtLeast:
      return value >= limit;
  }
  return false;
}

std::string message_number(double v, int digits) { return significant(v, digits); }

int telling_digits(double a, double b, int digits) {
  // Without this return, equal values would never read differently and would climb to 17 digits.
  // With 1.0004 against 1 from 3 digits, both read "1" at 3 and at 4, so the result is 5.
  if (a == b || !std::isfinite(a) || !std::isfinite(b)) return digits;
  // 17 significant digits tell any two doubles apart.
  while (digits < 17 && message_number(a, digits) == message_number(b, digits)) ++digits;
  return digits;
}

std::string check_line(const CheckResult& c) {
  if (c.count) {
    // A count of failed conditions: "2 of 12 fail, none may".
    if (std::isnan(c.value)) return "not measured";
    const std::string total = std::to_string(kPhysicalCount);
    return c.value == 0 ? "none of " + total + " fails" : num(c.value) + " of " + total + " fail, none may";
  }
  // A value that rounds to its limit would read as the limit itself: "1 > 1" for an eccentricity
  // just above 1, "1e-05 <= 1e-05" for a departure that fails just beyond its limit.
  const int digits = telling_digits(c.value, c.limit, 3);
  std::string measure;
  if (!c.measure.empty()) measure.append(" ").append(c.measure);
  std::string limit(test_symbol(c.test));
  limit.append(" ").append(message_number(c.limit, 3)).append(measure);
  if (std::isnan(c.value)) return (c.measured ? "no value (it must be " : "not measured (it must be ") + limit + ")";
  return message_number(c.value, digits) + measure + " " + limit;
}

std::string trace_fault_text(TraceFault fault) {
  switch (fault) {
    case TraceFault::kNone:
      break;
    case TraceFault::kNotFinite:
      return "F, C, A, THO, THS or THE is not a finite number";
    case TraceFault::kNoParaboloid:
      return "the focal length is not positive, so there is no paraboloid";
    case TraceFault::kNoHyperbola:
      return "with these a and c there is no hyperbola branch around F1 (it needs 0 < a < c)";
    case TraceFault::kMissesSubreflector:
      return "a feed ray passes the subreflector without meeting it";
    case TraceFault::kSubreflectorOutside:
      return "the subreflector lies beyond the main reflector surface";
    case TraceFault::kMissesMainReflector:
      return "a ray from the subreflector never meets the main reflector";
  }
  // Reached for kNone. The switch has no default, so a compiler that warns about unhandled
  // enumerators can point out a new fault without a text.
  return {};
}

std::string_view test_symbol(Test t) {
  switch (t) {
    case Test::kAtMost:
      return "<=";
    case Test::kAbove:
      return ">";
    case Test::kAtLeast:
      return ">=";
  }
  return {};
}

void check_design(const DesignGeometry& g, int option, std::string_view unit, CheckReport& report, double margin,
                  const antenna::Performance* figures, double blockage_tolerance) {
  check_design(g, trace_design(g), option, unit, report, margin, figures, blockage_tolerance);
}

void check_design(const DesignGeometry& g, const TracedGeometry& t, int option, std::string_view unit,
                  CheckReport& report, double margin, const antenna::Performance* figures,
                  double blockage_tolerance) {
  const std::string length_unit(unit);
  const auto length = [&](double v, int digits = 4) {
    return unit.empty() ? num(v, digits) : num(v, digits) + " " + length_unit;
  };
  const auto angle = [&](double radians, int digits = 4) { return num(radians / kDegree, digits) + "°"; };
  // A traced value beside the reported one it should equal: both with the digits that tell them
  // apart, and how far apart they are ("1.5143 m, 0.0001 m less than DM = 1.5144 m").
  const auto against = [&](double traced, std::string_view name, double reported, const auto& show) {
    const int digits = telling_digits(traced, reported, 4);
    std::string s = show(traced, digits) + ", ";
    if (std::isfinite(traced - reported)) {
      s += show(std::fabs(traced - reported), 4) + (traced < reported ? " less than " : " more than ");
    } else {
      s += "not ";
    }
    return s + std::string(name) + " = " + show(reported, digits);
  };

  report.failed = 0;
  report.unmeasured = 0;
  report.cause.clear();
  report.unmeasured_because.clear();
  std::array<bool, kCheckCount> made{};

  // 1. The physical domain, the root cause first. A condition on a quantity that is not a number
  //    says nothing the first condition, that every quantity be finite, has not said.
  //    unsound_reasons leaves those out itself.
  const DoubleDesign widened = to_double(g);
  const std::vector<Physical> failed_conditions = physical_failures(widened);
  const std::vector<std::string> reasons = unsound_reasons(widened, unit);
  const bool traced = t.fault == TraceFault::kNone;
  if (!reasons.empty()) {
    report.cause = reasons.front();
  } else if (!traced) {
    report.cause = "the rays could not be traced: " + trace_fault_text(t.fault);
  }
  if (!traced) {
    report.unmeasured_because = "the rays could not be traced: " + trace_fault_text(t.fault);
  } else {
    report.unmeasured_because = "a quantity the trace is compared with is not a number";
  }

  // Sets a result; `why` runs only when the check is made and fails, and gives the message.
  const auto result = [&](CheckId id, std::string_view name, std::string_view what, double value, Test test,
                          double limit, std::string_view measure, const auto& why) {
    const auto index = static_cast<std::size_t>(id);
    assert(index < kCheckCount && !made[index]);
    made[index] = true;
    CheckResult& c = report.results[index];
    c.name = name;
    c.what = what;
    c.value = value;
    c.test = test;
    c.limit = limit;
    c.measure.assign(measure);
    c.count = false;
    c.pass = meets(value, test, limit);
    c.measured = !std::isnan(value);
    c.warning = false;
    c.message.clear();
    if (c.pass) return;
    if (!c.measured) {
      c.message = "not measured: " + report.unmeasured_because;
      ++report.unmeasured;
      return;
    }
    c.message = why();
    ++report.failed;
    if (report.cause.empty()) report.cause = c.message;
  };

  const auto failures = static_cast<double>(failed_conditions.size());
  result(CheckId::kPhysical, "physical",
         "the design is physical (quantities finite; Dm, F, Ds, A, C, Lm positive; ECC > 1; "
         "0 < Te < THS < To; To + THS < 180°; the subreflector in front of the main reflector)",
         failures, Test::kAtMost, 0, "", [&] {
           std::string s = joined(reasons, "; ");
           // Which quantities are not numbers, the relations' way of saying they have no solution.
           std::string not_a_number;
           std::string infinite;
           for (const QuantityInfo& q : kQuantities) {
             const float v = g.*q.field;
             if (std::isfinite(v)) continue;
             std::string& list = std::isnan(v) ? not_a_number : infinite;
             if (!list.empty()) list += ", ";
             list += q.name;
           }
           if (!not_a_number.empty()) s += " (not a number: " + not_a_number + ")";
           if (!infinite.empty()) s += " (infinite: " + infinite + ")";
           return s;
         });
  report.results[static_cast<std::size_t>(CheckId::kPhysical)].count = true;

  // 2. The traced antenna. A trace that stopped part way measured some rays and not others: none
  //    of its departures stands for the design ("every ray" of one ray), so none is used.
  const Departures d = traced ? t.departures : untraced_departures();
  const double F = dbl(g.F);
  result(CheckId::kCollimation, "collimation", "every ray leaves the main reflector parallel to the paraboloid axis",
         d.collimation, Test::kAtMost, kTraceConic, "rad",
         [&] { return "a ray leaves the main reflector " + angle(d.collimation) + " off the paraboloid axis"; });
  result(CheckId::kPathLength, "path_length", "all paths from the feed to the aperture plane are equally long",
         d.path_length, Test::kAtMost, kTraceConic, "of F", [&] {
           return "the paths from the feed to the aperture plane differ by " + length(d.path_length * F) +
                  ": the aperture is not in phase";
         });
  result(CheckId::kAperture, "aperture", "the traced aperture edges span DM", d.aperture, Test::kAtMost,
         option == 0 ? kTraceLength : trace_aperture_tolerance(option), "of DM", [&] {
           return "the traced aperture edges span " + against(t.mr_upper.y - t.mr_lower.y, "DM", dbl(g.DM), length);
         });
  result(CheckId::kChord, "chord", "the traced subreflector chord is DS", d.chord, Test::kAtMost, kTraceLength,
         "of DS", [&] {
           const double chord = std::hypot(t.sr_upper.x - t.sr_lower.x, t.sr_upper.y - t.sr_lower.y);
           return "the traced subreflector chord is " + against(chord, "DS", dbl(g.DS), length);
         });
  result(CheckId::kEdges, "edges", "F1 sees the subreflector edges at THO - THS and THO + THS", d.sr_edge_angle,
         Test::kAtMost, kTraceAngle, "rad", [&] {
           return "F1 sees a subreflector edge " + angle(d.sr_edge_angle) +
                  " away from THO \u00B1 THS: THS does not belong to the design";
         });
  result(CheckId::kSemiAxis, "a", "the hyperboloid's semi-axis A is C/ECC", d.a_semi_axis, Test::kAtMost,
         kTraceLength, "of A", [&] { return "C/ECC is " + against(dbl(g.C) / dbl(g.ECC), "A", dbl(g.A), length); });
  result(CheckId::kFeedDistance, "distm", "the traced feed point stands DISTM in front of the main reflector",
         d.feed_distance, Test::kAtMost, kTraceLength, "of F", [&] {
           return "the traced feed point stands " + against(t.feed_distance, "DISTM", dbl(g.DISTM), length) +
                  " in front of the main reflector";
         });
  result(CheckId::kEdgeAngle, "thv", "the main reflector point on the subreflector axis sees a subreflector edge at THV",
         d.thv, Test::kAtMost, kTraceAngle, "rad", [&] {
           return "the main reflector point on the subreflector axis sees a subreflector edge at " +
                  against(t.edge_angle, "THV", dbl(g.THV), angle);
         });
  result(CheckId::kCentre, "xcen", "the traced aperture centre stands XCEN from the paraboloid axis", d.centre,
         Test::kAtMost, kTraceLength, "of F", [&] {
           return "the traced aperture centre stands " +
                  against(0.5 * (t.mr_upper.y + t.mr_lower.y), "XCEN", dbl(g.XCEN), length) +
                  " from the paraboloid axis";
         });
  result(CheckId::kClearanceGap, "clr", "the traced beam clearance is CLR", d.clearance_gap, Test::kAtMost,
         kTraceLength, "of F",
         [&] { return "the traced beam clearance is " + against(t.clearance, "CLR", dbl(g.CLR), length); });
  result(CheckId::kSubreflector, "subreflector", "the subreflector lies between F1 and the main reflector",
         traced ? t.sr_margin : kNaN, Test::kAbove, 0, unit,
         [&] { return "the subreflector reaches " + length(-t.sr_margin) + " beyond the main reflector"; });
  // A design made for a clearance margin h must keep it: the traced clearance not below h.
  const double clearance_limit = margin - (option == 0 ? kTraceLength : trace_clearance_tolerance(option)) * F;
  result(CheckId::kClearance, "clearance",
         margin == 0 ? "the subreflector stays out of the beam, the clearance not negative"
                     : "the subreflector stays out of the beam, the clearance not below the margin",
         traced ? t.clearance : kNaN, Test::kAtLeast, clearance_limit, unit,
         [&] { return "the subreflector reaches into the main beam by " + length(-t.clearance); });

  // 3. The feed point and the beam. With a horn, its shadow may cover no more of the aperture than
  //    the blockage tolerance, and within it passes with a word of its share; without one, F2
  //    inside the beam is a warning, not a failure (check.h says why).
  const antenna::Performance own = figures != nullptr ? antenna::Performance{} : antenna::antenna_performance(widened, {});
  const antenna::Performance& p = figures != nullptr ? *figures : own;
  if (p.horn_blocked_fraction) {
    const double blocked = *p.horn_blocked_fraction;
    // "covers 0.151% of the aperture, within the 1% tolerated: a blockage efficiency of 0.997".
    const auto share = [&](std::string_view side) {
      std::string s = "the feed horn's shadow covers " + num(100.0 * blocked, 3) + "% of the aperture, " +
                      std::string(side) + " the " + num(100.0 * blockage_tolerance, 3) + "% tolerated";
      if (p.blockage_efficiency && std::isfinite(*p.blockage_efficiency)) {
        s += ": a blockage efficiency of " + num(*p.blockage_efficiency, 4);
      }
      return s;
    };
    result(CheckId::kFeedPoint, "feed_point",
           blockage_tolerance == 0 ? "the feed horn's shadow leaves the main reflector's aperture clear"
                                   : "the feed horn's shadow covers no more of the aperture than the blockage tolerance",
           blocked, Test::kAtMost, blockage_tolerance, "of the aperture", [&] { return share("above"); });
    CheckResult& c = report.results[static_cast<std::size_t>(CheckId::kFeedPoint)];
    if (c.pass && blocked > 0.0) {
      c.warning = true;
      c.message = share("within");
    }
  } else {
    const auto index = static_cast<std::size_t>(CheckId::kFeedPoint);
    assert(!made[index]);
    made[index] = true;
    CheckResult& c = report.results[index];
    c = feed_point_check(p, unit);
    if (!c.measured) {
      c.message = "not measured: " + report.unmeasured_because;
      ++report.unmeasured;
    } else if (!c.pass) {
      c.pass = true;
      c.warning = true;
    }
  }

  // 4. A design whose rays could not be traced is no antenna, whatever else it passed: when no
  //    check has failed on its own, the fault fails the check it belongs to (the rays stopped where
  //    that check would have measured), with no value, so that such a design never passes with
  //    only checks "not made" against it.
  if (!traced && report.failed == 0) {
    CheckResult& c = report.results[static_cast<std::size_t>(fault_check(t.fault))];
    if (!c.measured) --report.unmeasured;
    c.measured = true;
    c.pass = false;
    c.warning = false;
    c.message = report.cause;
    ++report.failed;
  }

  for ([[maybe_unused]] const bool m : made) assert(m);  // every check made once
}

std::vector<std::string> check_lines(const CheckReport& report) {
  std::vector<std::string> lines;
  if (!report.pass()) lines.push_back("The design is not sound: " + report.cause + ".");
  lines.emplace_back("Checks, each against the limit float precision leaves a sound design:");
  std::string not_made;
  for (const CheckResult& c : report.results) {
    if (!c.measured) {
      if (!not_made.empty()) not_made += ", ";
      not_made += c.name;
      continue;
    }
    // The warning is looked at first because a warned check also has pass set and would otherwise
    // be labelled PASS.
    lines.push_back((c.warning ? "  WARN  " : c.pass ? "  PASS  " : "  FAIL  ") + std::string(c.what) + ": " +
                    check_line(c));
    if (c.warning) lines.push_back("        " + c.message);
    if (c.pass) continue;
    // Compares addresses, which works because c and operator[] both refer to elements of
    // report.results. A copy of the result in the loop would never match.
    if (&c == &report[CheckId::kPhysical]) {
      // One condition a line: the first is the root cause.
      for (std::string_view m = c.message; !m.empty();) {
        // Undoes the "; " that joined put between the conditions, so the two must stay the same.
        // Without a further separator end is npos, and substr takes all that is left.
        const std::size_t end = m.find("; ");
        lines.push_back("        " + std::string(m.substr(0, end)));
        m = end == std::string_view::npos ? std::string_view{} : m.substr(end + 2);
      }
    } else {
      lines.push_back("        " + c.message);
    }
  }
  if (!not_made.empty()) {
    lines.push_back("  not measured (" + std::to_string(report.unmeasured) + "): " + not_made + "; " +
                    report.unmeasured_because);
  }
  const std::string total = std::to_string(report.results.size());
  if (report.pass()) {
    lines.emplace_back("The design passes every check.");
  } else {
    // The total counts all checks, those not made included: with one failure and 11 not made it
    // still reads "1 of 14".
    std::string last = "The design fails " + std::to_string(report.failed) + " of " + total + " checks";
    if (report.unmeasured > 0) last += "; " + std::to_string(report.unmeasured) + " could not be made";
    lines.push_back(last + ".");
  }
  return lines;
}

std::string check_summary(const CheckReport& report) {
  if (report.pass()) return {};
  std::string s = report.cause;
  for (const CheckResult& c : report.results) {
    // A check whose whole message is the cause already opens the line. Checks not made are left to
    // the count at the end.
    if (c.pass || !c.measured || c.message == report.cause) continue;
    // The physical check's further conditions after its first, the root cause.
    std::string_view m = c.message;
    // The physical message starts with the cause, so only its rest is added: with cause "A", the
    // message "A; B" adds "B". The loop below then removes the separator or space left in front.
    if (m.starts_with(report.cause)) m.remove_prefix(report.cause.size());
    while (m.starts_with("; ") || m.starts_with(" ")) m.remove_prefix(m.front() == ';' ? 2 : 1);
    if (!m.empty()) s.append("; ").append(m);
  }
  if (report.unmeasured > 0) {
    s += "; " + std::to_string(report.unmeasured) + (report.unmeasured == 1 ? " check" : " checks") +
         " not measured (" + report.unmeasured_because + ")";
  }
  return s;
}

}  // namespace ombrelta::cli

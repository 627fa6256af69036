#include "cli/check.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "geometry/degrees.h"

namespace ombrelta::cli {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr double dbl(float v) { return static_cast<double>(v); }

// A measured value in a message: four significant digits, unless more are asked for.
std::string num(double v, int digits = 4) { return message_number(v, digits); }

bool holds(double value, Test test, double limit) {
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

}  // namespace

std::string message_number(double v, int digits) {
  char text[40];
  const int n = std::snprintf(text, sizeof text, "%.*g", digits, v);
  return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

int telling_digits(double a, double b, int digits) {
  if (a == b || !std::isfinite(a) || !std::isfinite(b)) return digits;
  // 17 significant digits tell any two doubles apart.
  while (digits < 17 && message_number(a, digits) == message_number(b, digits)) ++digits;
  return digits;
}

std::string check_line(const CheckResult& c) {
  // A value that rounds to its limit would read as the limit itself: "1 > 1" for an eccentricity
  // just above 1, "1e-05 <= 1e-05" for a departure that fails just beyond its limit.
  const int digits = telling_digits(c.value, c.limit, 3);
  const std::string measure = c.measure.empty() ? std::string() : " " + c.measure;
  const std::string limit = std::string(test_symbol(c.test)) + " " + message_number(c.limit, 3) + measure;
  if (std::isnan(c.value)) return "not measured (it must be " + limit + ")";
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

void check_design(const DesignGeometry& g, int option, std::string_view unit, CheckReport& report) {
  const std::string length_unit(unit);
  const auto length = [&](double v, int digits = 4) {
    return unit.empty() ? num(v, digits) : num(v, digits) + " " + length_unit;
  };
  // A traced length beside the reported one it should equal: both with the digits that tell them
  // apart, and how far apart they are ("1.5143 m, 0.0001 m less than DM = 1.5144 m").
  const auto against = [&](double traced, std::string_view name, double reported) {
    const int digits = telling_digits(traced, reported, 4);
    std::string s = length(traced, digits) + ", ";
    if (std::isfinite(traced - reported)) {
      s += length(std::fabs(traced - reported)) + (traced < reported ? " less than " : " more than ");
    } else {
      s += "not ";
    }
    return s + std::string(name) + " = " + length(reported, digits);
  };
  std::size_t next = 0;
  report.failed = 0;
  // Sets the next result; `why` runs only when the check fails, and gives the message.
  const auto result = [&](std::string_view name, std::string_view what, double value, Test test, double limit,
                          std::string_view measure, const auto& why) {
    CheckResult& c = report.results[next++];
    c.name = name;
    c.what = what;
    c.value = value;
    c.test = test;
    c.limit = limit;
    c.measure.assign(measure);
    c.pass = holds(value, test, limit);
    c.message.clear();
    if (!c.pass) {
      c.message = why();
      ++report.failed;
    }
  };

  // 1. The record itself.
  std::string not_a_number;
  std::string infinite;
  int bad = 0;
  for (const QuantityInfo& q : kQuantities) {
    const float v = g.*q.field;
    if (std::isfinite(v)) continue;
    std::string& list = std::isnan(v) ? not_a_number : infinite;
    if (!list.empty()) list += ", ";
    list += q.name;
    ++bad;
  }
  result("finite", "every quantity is a finite number", bad, Test::kAtMost, 0, "", [&] {
    std::string s;
    if (!not_a_number.empty()) s += "not a number: " + not_a_number;
    if (!infinite.empty()) s += (s.empty() ? "" : "; ") + std::string("infinite: ") + infinite;
    return s + " (the prescribed values close no real design)";
  });
  result("eccentricity", "the subreflector is a hyperboloid, its eccentricity ECC above 1", dbl(g.ECC), Test::kAbove, 1, "", [&] {
    if (std::isnan(g.ECC)) return std::string("the eccentricity is not a number: there is no subreflector");
    // Enough digits that an eccentricity just below 1 does not read as 1.
    return "an eccentricity of " + num(dbl(g.ECC), telling_digits(dbl(g.ECC), 1, 4)) +
           " is no hyperboloid (a hyperboloid's is above 1)";
  });
  result("a", "the hyperboloid's semi-axis A is positive", dbl(g.A), Test::kAbove, 0, unit, [&] {
    if (std::isnan(g.A)) return std::string("the hyperboloid's a is not a number");
    return "the hyperboloid's a of " + length(dbl(g.A)) + " is no semi-axis (it must be positive)";
  });
  result("c", "the feed point stands apart from F1, the half interfocal distance C positive", dbl(g.C), Test::kAbove, 0, unit, [&] {
    if (std::isnan(g.C)) return std::string("the half interfocal distance is not a number");
    return "a half interfocal distance of " + length(dbl(g.C)) +
           " puts the feed point F2 on F1 or on its far side from the main reflector";
  });
  result("distm", "the feed point stands in front of the main reflector, DISTM positive", dbl(g.DISTM), Test::kAbove,
         0, unit, [&] {
           if (std::isnan(g.DISTM)) return std::string("the main to feed distance is not a number");
           if (g.DISTM == 0) return std::string("the feed point lies on the main reflector surface");
           return "the feed point stands " + length(-dbl(g.DISTM)) + " behind the main reflector surface";
         });

  // 2. The traced antenna.
  const TracedGeometry t = trace_design(g);
  const bool traced = t.fault == TraceFault::kNone;
  const Departures& d = t.departures;
  const auto untraced = [&] { return "not traced: " + trace_fault_text(t.fault); };
  const double F = dbl(g.F);
  result("collimation", "every ray leaves the main reflector parallel to the paraboloid axis", d.collimation,
         Test::kAtMost, kTraceConic, "rad", [&] {
           if (!traced) return untraced();
           return "a ray leaves the main reflector " + num(d.collimation * 180.0 / std::numbers::pi) +
                  " degrees off the paraboloid axis";
         });
  result("path_length", "all paths from the feed to the aperture plane are equally long", d.path_length,
         Test::kAtMost, kTraceConic, "of F", [&] {
           if (!traced) return untraced();
           return "the paths from the feed to the aperture plane differ by " + length(d.path_length * F) +
                  ": the aperture is not in phase";
         });
  const double span = t.mr_upper.y - t.mr_lower.y;
  result("aperture", "the traced aperture edges span DM", d.aperture, Test::kAtMost,
         trace_aperture_tolerance(option), "of DM", [&] {
           if (!traced) return untraced();
           return "the traced aperture edges span " + against(span, "DM", dbl(g.DM));
         });
  const double chord = std::hypot(t.sr_upper.x - t.sr_lower.x, t.sr_upper.y - t.sr_lower.y);
  result("chord", "the traced subreflector chord is DS", d.chord, Test::kAtMost, kTraceLength, "of DS", [&] {
    if (!traced) return untraced();
    return "the traced subreflector chord is " + against(chord, "DS", dbl(g.DS));
  });
  result("subreflector", "the subreflector lies between F1 and the main reflector", t.sr_margin, Test::kAbove, 0,
         unit, [&] {
           if (t.fault == TraceFault::kSubreflectorOutside) {
             return std::string("the subreflector lies beyond the main reflector surface");
           }
           if (!traced) return untraced();
           return "the subreflector reaches " + length(-t.sr_margin) + " beyond the main reflector";
         });
  const double clearance_limit = -trace_clearance_tolerance(option) * F;
  result("clearance", "the subreflector stays out of the beam, the clearance not negative",
         traced ? t.clearance : kNaN, Test::kAtLeast, clearance_limit, unit, [&] {
           if (!traced) return untraced();
           return "the subreflector reaches into the main beam by " + length(-t.clearance);
         });
}

}  // namespace ombrelta::cli

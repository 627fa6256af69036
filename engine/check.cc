#include "engine/check.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <utility>

#include "antenna/aperture.h"
#include "antenna/conic_trace.h"
#include "complete/families.h"
#include "engine/performance.h"
#include "engine/shared_numbers.h"
#include "engine/soundness.h"
#include "geometry/forward.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

// A measured value in a message: four significant digits, unless more are asked for.
std::string num(double v, int digits = 4) { return message_number(v, digits); }

constexpr double kDegree = std::numbers::pi / 180;

// A traced value beside the reported one it should equal, each written by `show` (a length or an
// angle with its digits): both with the digits that tell them apart, and how far apart they are
// ("1.5143 m, 0.0001 m less than DM = 1.5144 m").
template <typename Show>
std::string against_text(double traced, std::string_view name, double reported, const Show& show) {
  const int digits = telling_digits(traced, reported, 4);
  std::string s = show(traced, digits) + ", ";
  if (std::isfinite(traced - reported)) {
    s += show(std::fabs(traced - reported), 4) + (traced < reported ? " less than " : " more than ");
  } else {
    s += "not ";
  }
  return s + std::string(name) + " = " + show(reported, digits);
}

// A report about to be filled: nothing failed, nothing unmeasured, no cause yet.
void clear_report(CheckReport& report, bool in_double) {
  report.failed = 0;
  report.unmeasured = 0;
  report.cause.clear();
  report.unmeasured_because.clear();
  report.in_double = in_double;
}

// Sets check `id` of `report` (made once: `made`) anew; `why` runs only when the check is made
// and fails, and gives the message. A check that could not be made says why (the report's
// unmeasured_because); the first failure is the report's cause unless one is known already.
template <typename Why>
void set_result(CheckReport& report, std::array<bool, kCheckCount>& made, CheckId id, std::string_view name,
                std::string_view what, double value, Test test, double limit, std::string_view measure,
                const Why& why) {
  const auto index = static_cast<std::size_t>(id);
  assert(index < kCheckCount && !made[index]);
  made[index] = true;
  CheckResult& c = report.results[index];
  c = CheckResult{};
  c.name = name;
  c.what = what;
  c.value = value;
  c.test = test;
  c.limit = limit;
  c.measure.assign(measure);
  c.pass = meets(value, test, limit);
  c.measured = !std::isnan(value);
  if (c.pass) return;
  if (!c.measured) {
    c.message = "not measured: " + report.unmeasured_because;
    ++report.unmeasured;
    return;
  }
  c.message = why();
  ++report.failed;
  if (report.cause.empty()) report.cause = c.message;
}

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
    if (!s.empty()) s += separator;
    s += t;
  }
  return s;
}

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
  if (a == b || !std::isfinite(a) || !std::isfinite(b)) return digits;
  // 17 significant digits tell any two doubles apart.
  while (digits < 17 && message_number(a, digits) == message_number(b, digits)) ++digits;
  return digits;
}

std::string check_line(const CheckResult& c) {
  if (c.count) {
    // A count of failed conditions: "2 of 12 fail, none may".
    if (std::isnan(c.value)) return "not measured";
    const std::string total = std::to_string(c.count_of);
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

  clear_report(report, false);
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

  const auto result = [&](CheckId id, std::string_view name, std::string_view what, double value, Test test,
                          double limit, std::string_view measure, const auto& why) {
    set_result(report, made, id, name, what, value, test, limit, measure, why);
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
           return "the traced aperture edges span " +
                  against_text(t.mr_upper.y - t.mr_lower.y, "DM", dbl(g.DM), length);
         });
  result(CheckId::kChord, "chord", "the traced subreflector chord is DS", d.chord, Test::kAtMost, kTraceLength,
         "of DS", [&] {
           const double chord = std::hypot(t.sr_upper.x - t.sr_lower.x, t.sr_upper.y - t.sr_lower.y);
           return "the traced subreflector chord is " + against_text(chord, "DS", dbl(g.DS), length);
         });
  result(CheckId::kEdges, "edges", "F1 sees the subreflector edges at THO - THS and THO + THS", d.sr_edge_angle,
         Test::kAtMost, kTraceAngle, "rad", [&] {
           return "F1 sees a subreflector edge " + angle(d.sr_edge_angle) +
                  " away from THO \u00B1 THS: THS does not belong to the design";
         });
  result(CheckId::kSemiAxis, "a", "the hyperboloid's semi-axis A is C/ECC", d.a_semi_axis, Test::kAtMost,
         kTraceLength, "of A",
         [&] { return "C/ECC is " + against_text(dbl(g.C) / dbl(g.ECC), "A", dbl(g.A), length); });
  result(CheckId::kFeedDistance, "distm", "the traced feed point stands DISTM in front of the main reflector",
         d.feed_distance, Test::kAtMost, kTraceLength, "of F", [&] {
           return "the traced feed point stands " + against_text(t.feed_distance, "DISTM", dbl(g.DISTM), length) +
                  " in front of the main reflector";
         });
  result(CheckId::kEdgeAngle, "thv", "the main reflector point on the subreflector axis sees a subreflector edge at THV",
         d.thv, Test::kAtMost, kTraceAngle, "rad", [&] {
           return "the main reflector point on the subreflector axis sees a subreflector edge at " +
                  against_text(t.edge_angle, "THV", dbl(g.THV), angle);
         });
  result(CheckId::kCentre, "xcen", "the traced aperture centre stands XCEN from the paraboloid axis", d.centre,
         Test::kAtMost, kTraceLength, "of F", [&] {
           return "the traced aperture centre stands " +
                  against_text(0.5 * (t.mr_upper.y + t.mr_lower.y), "XCEN", dbl(g.XCEN), length) +
                  " from the paraboloid axis";
         });
  result(CheckId::kClearanceGap, "clr", "the traced beam clearance is CLR", d.clearance_gap, Test::kAtMost,
         kTraceLength, "of F",
         [&] { return "the traced beam clearance is " + against_text(t.clearance, "CLR", dbl(g.CLR), length); });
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
    c = feed_point_check(p, std::max(std::fabs(widened.DM), std::fabs(widened.F)), unit);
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

namespace {

// What a physical design of each family satisfies (complete/families.h, FamilyPhysical).
std::string_view family_physical_what(Family f) {
  switch (f) {
    case Family::kClassicalCassegrain:
      return "the design is physical (quantities finite; F, Dm, Ds, C, Lm positive; ECC > 1; "
             "0 < Te < THS < To; To + THS < 180°; the subreflector on the hyperboloid's sheet around F1 and "
             "in front of the main reflector)";
    case Family::kCompensatedCassegrain:
      return "the design is physical (quantities finite; F, Dm, Ds, C, Lm positive; ECC > 1; 0 < Te < 90°; "
             "0 < THS < To; To + THS < 180°; the subreflector on the hyperboloid's sheet around F1 and "
             "in front of the main reflector)";
    case Family::kClassicalGregorian:
      return "the design is physical (quantities finite; F, Dm, Ds, C, Lm positive; 0 < ECC < 1; "
             "0 < Te < THS < To; To + THS < 180°; the subreflector beyond F1 and in front of the main "
             "reflector)";
    case Family::kCompensatedGregorian:
      return "the design is physical (quantities finite; F, Dm, Ds, C, Lm positive; 0 < ECC < 1; "
             "0 < Te < 90°; 0 < THS < To; To + THS < 180°; the subreflector beyond F1 and in front of the "
             "main reflector)";
  }
  return {};
}

// Each family's closure, what its margin h measures (complete/families.h).
std::string_view family_closure_what(Family f) {
  switch (f) {
    case Family::kClassicalCassegrain:
    case Family::kCompensatedCassegrain:
      return "the closure of the Cassegrain: the subreflector's edge nearest the beam stands outside the ray "
             "from the main reflector's lower edge, by no less than the margin";
    case Family::kClassicalGregorian:
      return "the closure of the classical Gregorian: the feed point F2 stands below the ray from the main "
             "reflector's lower edge, by no less than the margin";
    case Family::kCompensatedGregorian:
      return "the closure of the compensated Gregorian: the subreflector stands below the ray from the main "
             "reflector's lower edge, by no less than the margin";
  }
  return {};
}

// A direction's angle in the plane of symmetry, from −x, positive towards +y (geometry/family.h).
double plane_angle(const Vec3& p) { return std::atan2(p.y, -p.x); }

// The angle between two directions, to rounding however small (no arccosine near 1).
double angle_between(const Vec3& a, const Vec3& b) { return std::atan2(norm(cross(a, b)), dot(a, b)); }

}  // namespace

void check_family_design(const FamilyDesign& d, std::string_view unit, double horn, double blockage_tolerance,
                         CheckReport& report) {
  const std::string length_unit(unit);
  const auto length = [&](double v, int digits = 4) {
    return unit.empty() ? num(v, digits) : num(v, digits) + " " + length_unit;
  };
  const auto angle = [&](double radians, int digits = 4) { return num(radians / kDegree, digits) + "°"; };
  clear_report(report, true);
  std::array<bool, kCheckCount> made{};

  // 1. The physical domain of the family.
  const std::vector<FamilyPhysical> failed_conditions = family_failures(d);
  std::vector<std::string> reasons(failed_conditions.size());
  std::transform(failed_conditions.begin(), failed_conditions.end(), reasons.begin(),
                 [&](FamilyPhysical c) { return std::string(family_rule(d.family, c)) + " fails"; });

  // 2. The trace. The feed's cone about its own axis f; in the plane of symmetry its two edge
  //    rays (azimuth 0 and π about f), and over the cone `kRings` circles of `kSpokes` rays.
  const antenna::ConicReflectors r = antenna::conic_reflectors(d);
  const Vec3 f = antenna::family_feed_axis(d);
  const Vec3 in_plane = cross(Vec3{0.0, 0.0, 1.0}, f);
  const auto trace = [&](double theta, double phi) {
    return antenna::trace_conic_ray(r, antenna::cone_direction(f, theta, phi), in_plane);
  };
  antenna::TracedRay3 upper = trace(d.THE, 0.0);
  antenna::TracedRay3 lower = trace(d.THE, std::numbers::pi);
  if (upper.complete && lower.complete && upper.mr_point.y < lower.mr_point.y) std::swap(upper, lower);
  bool traced = upper.complete && lower.complete;
  constexpr int kRings = 4;
  constexpr int kSpokes = 24;
  double collimation = 0;
  double focus = 0;
  double path_low = std::numeric_limits<double>::infinity();
  double path_high = -path_low;
  for (int i = 0; i <= kRings && traced; ++i) {
    for (int j = 0; j < (i == 0 ? 1 : kSpokes); ++j) {
      const antenna::TracedRay3 t = trace(d.THE * i / kRings, 2 * std::numbers::pi * j / kSpokes);
      if (!t.complete) {
        traced = false;
        break;
      }
      collimation = std::max(collimation, std::atan2(std::hypot(t.out.y, t.out.z), t.out.x));
      // The ray between the reflectors, from the conic's point towards the paraboloid's: F1's
      // distance from its line.
      const Vec3 between = space::unit(t.mr_point - t.sr_point);
      focus = std::max(focus, norm(cross(t.sr_point, between)) / d.F);
      // F2 to the conic, to the paraboloid, and on along +x to the plane x = 0.
      const double path = t.r2 + norm(t.mr_point - t.sr_point) - t.mr_point.x;
      path_low = std::min(path_low, path);
      path_high = std::max(path_high, path);
    }
  }
  const auto when_traced = [&](double v) { return traced ? v : kNaN; };

  // The conic's own edges, found from its definition on the rays leaving F1 at To ± THS (geometry/
  // family.h): the hyperboloid's point P = ρ·u with |P − F2| = ρ + 2·A, the ellipsoid's beyond F1,
  // P = −ρ·u with |P − F2| = 2·A − ρ; squared, ρ = ±(C² − A²)/(A + C·(u·s)) (antenna/aperture.cc).
  const auto own_edge = [&](double psi) {
    const Vec3 u{-std::cos(psi), std::sin(psi), 0.0};
    const double rho = (r.ellipsoid ? r.A * r.A - r.C * r.C : r.C * r.C - r.A * r.A) / (r.A + r.C * dot(u, r.s));
    return (r.ellipsoid ? -rho : rho) * u;
  };
  const std::array<Vec3, 2> edges{own_edge(d.THO + d.THS), own_edge(d.THO - d.THS)};
  double te_departure = 0;
  double in_front = std::numeric_limits<double>::infinity();
  for (const Vec3& p : edges) {
    te_departure = std::max(te_departure, std::fabs(angle_between(p - r.F2, f) - d.THE));
    // Inside the paraboloid: nearer F1 than the directrix x = −2·F.
    in_front = std::min(in_front, p.x + 2 * d.F - norm(p));
  }
  // Lm: the line F2 + λ·s (away from F1) meets the paraboloid |P| = P_x + 2·F, the tracer's
  // quadratic (antenna/conic_trace.cc, step 2) with one root ahead while F2 lies inside.
  double lm = kNaN;
  {
    const double g = r.F2.x + 2 * d.F;
    const double qa = dot(r.s, r.s) - r.s.x * r.s.x;
    const double qb = dot(r.F2, r.s) - r.s.x * g;
    const double qc = dot(r.F2, r.F2) - g * g;
    if (qc < 0) {
      const double root = std::sqrt(qb * qb - qa * qc);
      lm = qb <= 0 ? (root - qb) / qa : -qc / (qb + root);
    }
  }
  const double dm = upper.mr_point.y - lower.mr_point.y;
  const double xcen = 0.5 * (upper.mr_point.y + lower.mr_point.y);
  const double chord = norm(upper.sr_point - lower.sr_point);
  const double edge_angle = std::max(std::fabs(plane_angle(upper.mr_point) - (d.THO + d.THS)),
                                     std::fabs(plane_angle(lower.mr_point) - (d.THO - d.THS)));
  // The margin on the traced edges: the lower edge's ray less the highest subreflector edge, or
  // less F2 in the classical Gregorian.
  const double y_low = lower.mr_point.y;
  const double margin = d.family == Family::kClassicalGregorian
                            ? y_low - r.F2.y
                            : y_low - std::max(upper.sr_point.y, lower.sr_point.y);

  if (!reasons.empty()) {
    report.cause = reasons.front();
  } else if (!traced) {
    report.cause = "the rays could not be traced: a feed ray meets the subreflector or the main reflector nowhere";
  }
  report.unmeasured_because = traced ? "a quantity the trace is compared with is not a number"
                                     : "the rays could not be traced: a feed ray meets the subreflector or the "
                                       "main reflector nowhere";

  const auto result = [&](CheckId id, std::string_view name, std::string_view what, double value, Test test,
                          double limit, std::string_view measure, const auto& why) {
    set_result(report, made, id, name, what, value, test, limit, measure, why);
  };

  result(CheckId::kPhysical, "physical", family_physical_what(d.family),
         static_cast<double>(failed_conditions.size()), Test::kAtMost, 0, "", [&] { return joined(reasons, "; "); });
  report.results[static_cast<std::size_t>(CheckId::kPhysical)].count = true;
  report.results[static_cast<std::size_t>(CheckId::kPhysical)].count_of = kFamilyPhysicalCount;

  result(CheckId::kCollimation, "collimation", "every ray leaves the main reflector parallel to the paraboloid axis",
         when_traced(collimation), Test::kAtMost, kTraceConic, "rad",
         [&] { return "a ray leaves the main reflector " + angle(collimation) + " off the paraboloid axis"; });
  const double path_spread = when_traced((path_high - path_low) / d.F);
  result(CheckId::kPathLength, "path_length", "all paths from the feed to the aperture plane are equally long",
         path_spread, Test::kAtMost, kTraceConic, "of F", [&] {
           return "the paths from the feed to the aperture plane differ by " + length(path_spread * d.F) +
                  ": the aperture is not in phase";
         });
  result(CheckId::kAperture, "aperture", "the traced aperture edges span DM", when_traced(std::fabs(dm - d.DM) / d.DM),
         Test::kAtMost, kFamilyTrace, "of DM",
         [&] { return "the traced aperture edges span " + against_text(dm, "DM", d.DM, length); });
  result(CheckId::kChord, "chord", "the traced subreflector chord is DS", when_traced(std::fabs(chord - d.DS) / d.DS),
         Test::kAtMost, kFamilyTrace, "of DS",
         [&] { return "the traced subreflector chord is " + against_text(chord, "DS", d.DS, length); });
  result(CheckId::kEdges, "edges", "the feed cone's edge rays leave F1 at THO - THS and THO + THS",
         when_traced(edge_angle), Test::kAtMost, kFamilyTrace, "rad", [&] {
           return "an edge ray leaves F1 " + angle(edge_angle) +
                  " away from THO \u00B1 THS: THO and THS do not belong to the design";
         });
  result(CheckId::kSemiAxis, "te", "F2 sees the subreflector's edges at THE from the feed axis", te_departure,
         Test::kAtMost, kFamilyTrace, "rad", [&] {
           return "F2 sees a subreflector edge " + angle(te_departure) +
                  " away from THE about the feed axis: the feed's cone and the subreflector's rim part";
         });
  result(CheckId::kFeedDistance, "distm", "the traced feed point stands DISTM in front of the main reflector",
         std::fabs(lm - d.DISTM) / d.F, Test::kAtMost, kFamilyTrace, "of F", [&] {
           return "the traced feed point stands " + against_text(lm, "DISTM", d.DISTM, length) +
                  " in front of the main reflector";
         });
  result(CheckId::kEdgeAngle, "focus", "every ray between the reflectors passes through F1", when_traced(focus),
         Test::kAtMost, kTraceConic, "of F",
         [&] { return "a ray between the reflectors passes " + length(focus * d.F) + " from F1"; });
  result(CheckId::kCentre, "xcen", "the traced aperture centre stands XCEN from the paraboloid axis",
         when_traced(std::fabs(xcen - d.XCEN) / d.F), Test::kAtMost, kFamilyTrace, "of F", [&] {
           return "the traced aperture centre stands " + against_text(xcen, "XCEN", d.XCEN, length) +
                  " from the paraboloid axis";
         });
  result(CheckId::kClearanceGap, "clr", "the traced margin is CLR", when_traced(std::fabs(margin - d.CLR) / d.F),
         Test::kAtMost, kFamilyTrace, "of F",
         [&] { return "the traced margin is " + against_text(margin, "CLR", d.CLR, length); });
  result(CheckId::kSubreflector, "subreflector", "the subreflector lies in front of the main reflector", in_front,
         Test::kAbove, 0, unit,
         [&] { return "the subreflector reaches " + length(-in_front) + " beyond the main reflector"; });
  result(CheckId::kClearance, "clearance", family_closure_what(d.family), when_traced(margin), Test::kAtLeast,
         d.H - kFamilyTrace * d.F, unit, [&] {
           return "the traced margin is " + length(margin) + ", below the " + length(d.H) + " the design was made for";
         });

  // 3. The feed point, or the horn's rim, against the traced beam (the cylinder along x over the
  //    circle of diameter dm about xcen). The horn's shadow along x is the ellipse of half axes
  //    horn/2·|f_x| in y and horn/2 in z about F2's height (antenna/figures.cc): its nearest point
  //    to the circle's centre stands max(0, |δ| − a_y) from it.
  const double delta = std::fabs(r.F2.y - xcen);
  const double gap = horn > 0 ? std::max(0.0, delta - horn / 2 * std::fabs(f.x)) - dm / 2 : delta - dm / 2;
  result(CheckId::kFeedPoint, "feed_point",
         horn > 0 ? std::string_view("the feed horn's rim stands clear of the main reflector's beam, or its shadow "
                                     "covers no more of the aperture than the blockage tolerance")
                  : std::string_view("the feed point F2 lies outside the main reflector's beam"),
         when_traced(gap), Test::kAtLeast, 0, unit, [] { return std::string(); });
  CheckResult& c = report.results[static_cast<std::size_t>(CheckId::kFeedPoint)];
  // F2 within rounding of the beam's surface, either side, stands on its edge (feed_place).
  const bool on_edge = horn <= 0 && c.measured &&
                       feed_place(gap, std::max(std::fabs(d.DM), std::fabs(d.F))) == FeedPlace::kOnEdge;
  if (on_edge && c.pass) {
    c.warning = true;
    c.message = std::string(kFeedOnBeamEdge);
  }
  if (c.measured && !c.pass) {
    // Undo the failure counted above (its empty message left the cause as it was): what a
    // feed point in the beam means is decided here.
    --report.failed;
    if (horn > 0) {
      const double blocked = antenna::horn_shadow(d, horn, kNaN, 0.0).area_fraction;
      const auto share = [&](std::string_view side) {
        return "the feed horn's rim reaches " + length(-gap) + " into the beam and its shadow covers " +
               num(100.0 * blocked, 3) + "% of the aperture, " + std::string(side) + " the " +
               num(100.0 * blockage_tolerance, 3) + "% tolerated";
      };
      if (blocked <= blockage_tolerance) {
        c.pass = true;
        c.warning = true;
        c.message = share("within");
      } else {
        c.message = share("above");
        ++report.failed;
        if (report.cause.empty()) report.cause = c.message;
      }
    } else {
      // F2 in the beam without a horn: only a horn of a size blocks (check_design).
      c.pass = true;
      c.warning = true;
      c.message = on_edge ? std::string(kFeedOnBeamEdge)
                          : "the feed point F2 lies " + length(-gap) +
                                " inside the main reflector's beam: a horn there blocks part of the aperture";
    }
  }

  // 4. A design whose rays could not be traced is no antenna: when nothing else failed, the check
  //    where they stopped fails, with no value.
  if (!traced && report.failed == 0) {
    CheckResult& stopped = report.results[static_cast<std::size_t>(in_front > 0 ? CheckId::kAperture
                                                                              : CheckId::kSubreflector)];
    if (!stopped.measured) --report.unmeasured;
    stopped.measured = true;
    stopped.pass = false;
    stopped.warning = false;
    stopped.message = report.cause;
    ++report.failed;
  }
  for ([[maybe_unused]] const bool m : made) assert(m);
}

std::vector<std::string> check_lines(const CheckReport& report) {
  std::vector<std::string> lines;
  if (!report.pass()) lines.push_back("The design is not sound: " + report.cause + ".");
  lines.emplace_back(report.in_double ? "Checks of the design traced in double, each against its limit:"
                                      : "Checks, each against the limit float precision leaves a sound design:");
  std::string not_made;
  for (const CheckResult& c : report.results) {
    if (!c.measured) {
      if (!not_made.empty()) not_made += ", ";
      not_made += c.name;
      continue;
    }
    lines.push_back((c.warning ? "  WARN  " : c.pass ? "  PASS  " : "  FAIL  ") + std::string(c.what) + ": " +
                    check_line(c));
    if (c.warning) lines.push_back("        " + c.message);
    if (c.pass) continue;
    if (&c == &report[CheckId::kPhysical]) {
      // One condition a line: the first is the root cause.
      for (std::string_view m = c.message; !m.empty();) {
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
    if (c.pass || !c.measured || c.message == report.cause) continue;
    // The physical check's further conditions after its first, the root cause.
    std::string_view m = c.message;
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

}  // namespace ombrelta::engine

// Is a solved design physically sound? First the conditions of a physical design (geometry/
// forward.h: lengths positive, a hyperboloid, 0 < Te < THS < To, To + THS < 180°), then the feed's
// rays traced through it (geometry/raytrace.h): each traced check compares one measured value
// with a limit that float precision leaves a sound design, and between them they measure every
// reported quantity the trace can see (DM, DS, THS, A against C/ECC, DISTM, THV, XCEN, CLR) and
// the two focal properties that make an antenna (collimation, equal paths).
//
// A failed design is explained from its root cause: the first condition it fails, in an
// engineer's words ("Te 17° is not below THS 16.13°: a Cassegrain subreflector needs Te < THS"),
// or else why its rays could not be traced, or else its first failed measurement. The checks that
// could not be made because of it are not failures of their own: they are marked not measured
// and said once, together.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "antenna/figures.h"
#include "geometry/design.h"
#include "geometry/family.h"
#include "geometry/forward.h"
#include "geometry/raytrace.h"

namespace ombrelta::engine {

/// How a check's value must stand to its limit.
enum class Test { kAtMost, kAbove, kAtLeast };

/// The symbol of a test: "<=", ">" or ">=".
std::string_view test_symbol(Test t);

/// Whether `value` stands to `limit` as `test` asks: value <= limit, value > limit (strictly) or
/// value >= limit. A value that is not a number meets no test.
bool meets(double value, Test test, double limit);

/// The checks, in the order they are made and reported.
enum class CheckId : std::size_t {
  kPhysical,      // the conditions of a physical design
  kCollimation,   // every ray leaves the main reflector parallel to the paraboloid axis
  kPathLength,    // all paths from the feed to the aperture plane are equally long
  kAperture,      // DM: the traced aperture
  kChord,         // DS: the traced subreflector chord
  kEdges,         // THS: F1 sees the subreflector edges at THO ± THS
  kSemiAxis,      // A: C/ECC
  kFeedDistance,  // DISTM: the traced feed distance
  kEdgeAngle,     // THV: the subreflector edge seen from the MR point on the SR axis
  kCentre,        // XCEN: the traced aperture centre
  kClearanceGap,  // CLR: the traced clearance
  kSubreflector,  // the subreflector lies between F1 and the main reflector
  kClearance,     // the subreflector stays out of the beam
  kFeedPoint,     // the feed point F2 (or, with --horn, the horn's shadow) stays out of the beam
  kCount
};

inline constexpr std::size_t kCheckCount = static_cast<std::size_t>(CheckId::kCount);
static_assert(kCheckCount == 14, "a check added or removed: its line, its name and the tests follow");

struct CheckResult {
  std::string_view name;     // short, for tables and scripts: "collimation"
  std::string_view what;     // what a sound design satisfies, in words
  double value = 0;          // the measurement; not a number when it could not be made, or when
                             // the rays stopped where it would be made (a failure: check_design)
  Test test = Test::kAtMost;
  double limit = 0;
  std::string measure;       // the value's unit or scale: "rad", "of F", the length unit, or empty
  bool count = false;        // the value counts failed conditions (of count_of)
  int count_of = kPhysicalCount;  // how many conditions there are: the family's for a family design
  bool pass = false;
  bool measured = true;      // false: it could not be made, because of the root cause
  bool warning = false;      // it passes, but what it measured is worth a word (`message` says it)
  std::string message;       // when failed or warning: what is wrong with the design, or why it
                             // was not made
};

struct CheckReport {
  std::array<CheckResult, kCheckCount> results;
  int failed = 0;      // checks made that fail
  int unmeasured = 0;  // checks that could not be made
  std::string cause;   // the root cause of the failure, in words; empty when the design passes
  std::string unmeasured_because;  // why the checks not made could not be made
  bool in_double = false;  // the design traced in double against double limits (a family design)
  bool pass() const { return failed == 0 && unmeasured == 0; }
  const CheckResult& operator[](CheckId id) const { return results[static_cast<std::size_t>(id)]; }
};

/// The value of a check and its limit, in words: "2.42 > 1", "1.3e-08 of DM <= 1e-05 of DM",
/// "2 of 12 fail, none may", three significant digits, or as many more as a value needs to read
/// differently from its limit.
std::string check_line(const CheckResult& c);

/// The texts one after the other, `separator` between two: "a; b; c".
std::string joined(const std::vector<std::string>& texts, std::string_view separator);

/// A number in a message, with `digits` significant digits: "2.635", "1e-05".
std::string message_number(double v, int digits);

/// How many significant digits, `digits` or more, two numbers need to read differently in a
/// message; `digits` when they are equal or one is not finite.
int telling_digits(double a, double b, int digits);

/// Why the tracer could not trace a design, in words; empty for TraceFault::kNone.
std::string trace_fault_text(TraceFault fault);

/// The share of the main reflector's aperture area that the feed horn's shadow may cover before the
/// feed_point check fails, as a fraction: 1%. The area, not the power, because it is what the
/// check measures for every horn, with or without a feed pattern, and it does not move with the
/// feed's taper. What 1% costs: the shadow takes its part b out of the aperture field, so for a
/// uniform aperture the gain falls by (1 − b)², at b = 0.01 by 10·log10(0.99²) = −0.087 dB; and
/// the missing field radiates as a small aperture of area b·A in antiphase, whose field on the
/// axis is b of the whole aperture's (a field of uniform phase grows as its area), a broad
/// pattern that sets a sidelobe floor near 20·log10(b) = −40 dB below the beam's peak. Both are
/// below what a reflector's surface and rim errors leave; above 1% they are not.
inline constexpr double kBlockageTolerance = 0.01;

/// Checks a design of `option` (1 to 5: its solver's search tolerances; 0: a design made with no
/// search, the complete solver's, every tolerance kTraceLength); lengths are named with `unit`
/// (may be empty). `margin`: the clearance margin h the design was made for, which the traced
/// clearance must keep (the gap CLR is compared with the traced clearance in any case). The
/// report is filled in place, so that one report can serve many designs.
///
/// The last check, feed_point, takes the antenna figures `figures` of the design (antenna/
/// figures.h; when null, those of g widened with no inputs). Without a horn it measures F2's
/// distance from the beam's surface (engine/performance.h, feed_point_check) and, F2 inside the
/// beam, passes with a warning: in this family F2 lies in the beam for nearly every design with
/// CLR = 0, and only a horn of a size makes it block. With a horn (figures->horn_blocked_fraction)
/// it measures the fraction of the aperture the horn's shadow covers, which must not exceed
/// `blockage_tolerance` (a fraction of the aperture's area: --blockage-tolerance, kBlockageTolerance
/// by default); a shadow within it passes with a warning that gives its share.
///
/// A design whose rays cannot be traced never passes: when no check fails on its own, the check
/// where the rays stopped fails (the subreflector check for a subreflector beyond the main
/// reflector), with no value and the trace's fault as its message.
void check_design(const DesignGeometry& g, int option, std::string_view unit, CheckReport& report,
                  double margin = 0, const antenna::Performance* figures = nullptr,
                  double blockage_tolerance = kBlockageTolerance);

/// The same with the design's trace (trace_design of the same design) already made.
void check_design(const DesignGeometry& g, const TracedGeometry& t, int option, std::string_view unit,
                  CheckReport& report, double margin = 0, const antenna::Performance* figures = nullptr,
                  double blockage_tolerance = kBlockageTolerance);

/// The limit of check_family_design's traced lengths (relative) and angles (radians): a design of
/// the families is solved in double to 1e-9 relative (complete/families.h), and traced in double.
inline constexpr double kFamilyTrace = 1e-9;

/// Checks a design of any family (geometry/family.h) by tracing its own surfaces in double
/// (antenna/conic_trace.h): the paraboloid of F and the conic of F1, F2 = 2·C·u(α) and e, the
/// feed's cone of half angle Te about its own axis (tilted by β in a compensated design). The same
/// fourteen checks, in the same order and words where they mean the same; the slots whose
/// quantity the families do not have measure their own:
///   physical      family_failures, of kFamilyPhysicalCount conditions, in family_rule's words;
///   collimation   every traced ray (rings and spokes of the cone) leaves parallel to x;
///   path_length   their paths from F2 to the plane x = 0 are equally long;
///   aperture      the cone's edge rays in the plane land Dm apart (kAperture);
///   chord         they meet the conic Ds apart;
///   edges         F1 sees the main reflector's edges at To ± THS: the edge rays leave F1 there;
///   te (kSemiAxis) the conic's points on the rays To ± THS through F1, found from its definition,
///                 stand Te from the feed axis at F2: the rims of the cone and the conic agree;
///   distm         the line from F2 along the axis, away from F1, meets the paraboloid Lm away;
///   focus (kEdgeAngle) every ray between the reflectors passes through F1;
///   xcen          the edge rays land about XCEN;
///   clr           the family's margin measured on the traced edges is CLR;
///   subreflector  the traced edges lie in front of the main reflector;
///   clearance     the family's closure (complete/families.h), named in words, keeps the margin
///                 h = d.H: the Cassegrains' subreflector edge nearest the beam, the classical
///                 Gregorian's F2, the compensated Gregorian's subreflector below the beam;
///   feed_point    F2's signed distance from the traced beam, or with `horn` > 0 the horn rim's
///                 (horn_gap's measure): passes when clear, and with a warning when the shadow's
///                 share of the aperture (antenna::horn_shadow) is within `blockage_tolerance`; F2
///                 in the beam without a horn passes with a warning, as check_design.
/// A design whose edge rays do not reach the aperture is never a pass: the aperture check fails
/// with the reason.
void check_family_design(const FamilyDesign& d, std::string_view unit, double horn, double blockage_tolerance,
                         CheckReport& report);

/// The report for a reader, one line each, without line ends: for a failed design the root cause
/// first ("The design is not sound: …"), then the checks made, PASS, WARN (passed, with a
/// warning) or FAIL with their values and, under a failure or a warning, what is wrong; the checks not made in one line with the reason; last the
/// count ("The design fails 1 of 13 checks; 11 could not be made.").
std::vector<std::string> check_lines(const CheckReport& report);

/// A failed report in one line, for a row of a sweep: the root cause, what else fails, and how
/// many checks could not be made. Empty when the design passes.
std::string check_summary(const CheckReport& report);

}  // namespace ombrelta::engine

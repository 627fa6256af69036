// --check: sound designs pass, designs that are no antenna fail with status 1 and say what is wrong,
// from the root cause: the first physical condition they fail, in words, and the checks that could
// not be made because of it said once, together.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "antenna/figures.h"
#include "cli_test_support.h"
#include "engine/check.h"
#include "geometry/forward.h"

namespace ombrelta {
namespace {

using testing::json_objects;
using testing::run_design;

constexpr double kDeg = std::numbers::pi / 180.0;

// The checked JSON object of one design, and the names of its failed checks.
struct Checked {
  int status = -1;
  nlohmann::json object;
  std::set<std::string> failed;
};

Checked checked(std::vector<std::string> args) {
  args.insert(args.end(), {"--check", "--json", "--unit", "m"});
  const testing::Run run = run_design(args);
  Checked c;
  c.status = run.status;
  const auto objects = json_objects(run.out);
  if (objects.size() != 1) return c;
  c.object = objects[0];
  for (const nlohmann::json& check : c.object["check"]["checks"]) {
    if (!check["pass"].get<bool>()) c.failed.insert(check["name"].get<std::string>());
  }
  return c;
}

std::string message(const Checked& c, const std::string& name) {
  for (const nlohmann::json& check : c.object["check"]["checks"]) {
    if (check["name"] == name) return check.value("message", "");
  }
  return "no such check";
}

TEST(DesignCheck, WorkedExamplesPass) {
  for (const testing::WorkedExample& e : testing::worked_examples()) {
    const std::vector<std::string> args = testing::arguments(e);
    SCOPED_TRACE(::testing::PrintToString(args));
    const Checked c = checked(args);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.object["check"]["pass"], true);
    EXPECT_EQ(c.failed, std::set<std::string>{});
  }
}

// Sensible antennas, focal length 1: offset angles 30° to 60°, feed angles 8° to 20°, a
// subreflector of a tenth of the focal length, which clears the beam at all these offsets.
TEST(DesignCheck, AGridOfSoundDesignsPasses) {
  const testing::Run run =
      run_design({"--check", "--csv", "F=1", "Ds=0.1", "--sweep", "To=30:60:5", "--sweep", "Te=8:20:3"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = testing::lines_of(run.out);
  ASSERT_EQ(lines.size(), 1u + 7 * 5);
  EXPECT_TRUE(lines[0].ends_with(",check,failed"));
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with(",PASS,")) << lines[i];
}

// The same antennas reached through the other options, as a user would type the four values each
// prescribes, pass too (the checks run in-process on the engine's floats). The large subreflector
// at 60° with the narrowest feed is where option 4's feed angle, the arc cosine of a number near
// 1, carries the most rounding: in float arithmetic its traced aperture departs from DM by more
// than double arithmetic leaves, and still passes.
TEST(DesignCheck, TheSameAntennasThroughEveryOptionPass) {
  using enum Param;
  struct Antenna {
    float THO, DS;
  };
  for (const Antenna a : {Antenna{30, 0.1f}, Antenna{45, 0.1f}, Antenna{60, 0.1f}, Antenna{60, 0.3f}}) {
    for (const float THE : {8.0f, 14.0f, 20.0f}) {
      const float THO = a.THO;
      SCOPED_TRACE(::testing::Message() << "THO " << THO << " DS " << a.DS << " THE " << THE);
      const DesignGeometry d1 = testing::solve_typed(1, {{kF, 1.0f}, {kTHO, THO}, {kDS, a.DS}, {kTHE, THE}}).g;
      const float the = degrees(d1.THE);
      const testing::DirectDesign again[] = {
          testing::solve_typed(2, {{kDM, d1.DM}, {kF, d1.F}, {kDS, d1.DS}, {kTHE, the}}),
          testing::solve_typed(3, {{kDM, d1.DM}, {kF, d1.F}, {kTHO, THO}, {kTHE, the}}),
          testing::solve_typed(4, {{kDM, d1.DM}, {kTHO, THO}, {kDS, d1.DS}, {kDISTM, d1.DISTM}}),
          testing::solve_typed(5, {{kDM, d1.DM}, {kDS, d1.DS}, {kTHE, the}, {kDISTM, d1.DISTM}}),
      };
      for (int option = 2; option <= 5; ++option) {
        engine::CheckReport report;
        engine::check_design(again[option - 2].g, option, "", report);
        EXPECT_TRUE(report.pass()) << "option " << option << ": " << report.results[0].message;
        for (const engine::CheckResult& r : report.results) EXPECT_TRUE(r.pass) << r.name << ": " << r.message;
      }
    }
  }
}

// The names of the checks made, those that fail and those that could not be made.
struct Outcome {
  std::set<std::string> failed;
  std::set<std::string> unmeasured;
};

Outcome outcome(const engine::CheckReport& report) {
  Outcome o;
  for (const engine::CheckResult& r : report.results) {
    if (!r.measured) {
      o.unmeasured.insert(std::string(r.name));
    } else if (!r.pass) {
      o.failed.insert(std::string(r.name));
    }
  }
  return o;
}

// Every check but the physical domain is made on the traced rays.
const std::set<std::string> kTraced = {"collimation", "path_length", "aperture", "chord", "edges", "a",
                                       "distm", "thv", "xcen", "clr", "subreflector", "clearance"};

TEST(DesignCheck, EveryCheckIsMadeOnceUnderItsOwnName) {
  engine::CheckReport report;
  engine::check_design(testing::solve_typed(testing::worked_examples()[0]).g, 1, "", report);
  std::set<std::string> names;
  for (const engine::CheckResult& r : report.results) names.insert(std::string(r.name));
  std::set<std::string> want = kTraced;
  want.insert("physical");
  want.insert("feed_point");  // F2 against the beam, from the geometry alone
  EXPECT_EQ(names, want);
  EXPECT_EQ(report.results.size(), want.size());
}

// Option 2 with a long focal length: the offset angle of G1 has no real value, and nothing else
// that follows from it has one either; none of the traced checks can be made.
TEST(DesignCheck, ADesignThatDoesNotCloseFails) {
  const Checked c = checked({"--solver", "dialogue", "Dm=1", "F=3", "Ds=0.1", "Te=10"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.object["check"]["pass"], false);

  engine::CheckReport report;
  engine::check_design(testing::solve_typed(2, {{Param::kDM, 1}, {Param::kF, 3}, {Param::kDS, 0.1f}, {Param::kTHE, 10}}).g,
                    2, "m", report);
  const Outcome o = outcome(report);
  EXPECT_EQ(o.failed, std::set<std::string>{"physical"});
  // F2's place against the beam is not a number either.
  std::set<std::string> unmeasured = kTraced;
  unmeasured.insert("feed_point");
  EXPECT_EQ(o.unmeasured, unmeasured);
  EXPECT_EQ(report.failed, 1);
  EXPECT_EQ(report.unmeasured, 13);
  EXPECT_EQ(report.cause, "a quantity of the design is not a finite number: the relations have no solution here");
  EXPECT_TRUE(report[engine::CheckId::kPhysical].message.ends_with(
      " (not a number: THO, A, C, THS, ECC, DISTM, THV, CLR, XCEN)"))
      << report[engine::CheckId::kPhysical].message;
  EXPECT_EQ(report.unmeasured_because, "the rays could not be traced: F, C, A, THO, THS or THE is not a finite number");
}

// A newcomer's design: F 800 mm, To 30°, Ds 150 mm, Te 17°. G1 and G2 give THS 16.13°, below the
// feed angle, and from there G3 to G7 an eccentricity below 1 and a negative a: the first cause,
// Te not below THS, stands first, the conditions that follow from it after it, and the traced
// checks, which no hyperbola allows, in one line.
TEST(DesignCheck, AFailedDesignIsExplainedFromItsRootCause) {
  engine::CheckReport report;
  engine::check_design(
      testing::solve_typed(1, {{Param::kF, 800}, {Param::kTHO, 30}, {Param::kDS, 150}, {Param::kTHE, 17}}).g, 1, "mm",
      report);
  const std::string cause = "Te 17° is not below THS 16.13°: a Cassegrain subreflector needs Te < THS";
  EXPECT_EQ(report.cause, cause);
  const std::vector<std::string> lines = engine::check_lines(report);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "The design is not sound: " + cause + ".");
  EXPECT_EQ(lines[1], "Checks, each against the limit float precision leaves a sound design:");
  EXPECT_TRUE(lines[2].starts_with("  FAIL  the design is physical (")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with(": 3 of 13 fail, none may")) << lines[2];
  EXPECT_EQ(lines[3], "        " + cause);
  EXPECT_TRUE(lines[4].starts_with("        ECC -37.5")) << lines[4];
  EXPECT_TRUE(lines[5].starts_with("        A -6.72")) << lines[5];
  // F2's place against the beam needs no trace: measured, F2 inside the beam a warning.
  EXPECT_TRUE(lines[6].starts_with("  WARN  the feed point F2 lies outside the main reflector's beam: -")) << lines[6];
  EXPECT_TRUE(lines[7].starts_with("        the feed point F2 lies ")) << lines[7];
  EXPECT_EQ(lines[8], "  not measured (12): collimation, path_length, aperture, chord, edges, a, distm, thv, xcen, clr, "
                      "subreflector, clearance; the rays could not be traced: with these a and c there is no hyperbola "
                      "branch around F1 (it needs 0 < a < c)");
  EXPECT_EQ(lines[9], "The design fails 1 of 14 checks; 12 could not be made.");
  EXPECT_EQ(lines.size(), 10u);
  const std::string summary = engine::check_summary(report);
  EXPECT_TRUE(summary.starts_with(cause + "; ECC -37.5")) << summary;
  EXPECT_TRUE(summary.ends_with("; 12 checks not measured (the rays could not be traced: with these a and c there is "
                                "no hyperbola branch around F1 (it needs 0 < a < c))"))
      << summary;
}

// A design whose subreflector stands beyond the main reflector: F 0.408, To 92.62°, THS 67.53°,
// Te 62.27° (Dm 4.483, Ds 0.989, Lm 0.391), the clearance taken at the To + THS edge, where the
// edge To − THS lies behind the paraboloid. The tracer stops at the first ray that finds it so;
// the rays it did trace pass nothing ("every ray leaves the main reflector parallel" of one ray),
// and the design fails.
TEST(DesignCheck, ADesignTheRaysCannotFollowNeverPasses) {
  DoubleDesign beyond;
  beyond.DM = 4.482770316708475;
  beyond.F = 0.40806354960344465;
  beyond.THO = 92.6240299086027 * kDeg;
  beyond.DS = 0.988750573675731;
  beyond.A = 0.011758856552750557;
  beyond.C = 0.23219351146707523;
  beyond.THS = 67.52699607026423 * kDeg;
  beyond.THE = 62.27001834369752 * kDeg;
  beyond.ECC = 19.74626618034234;
  beyond.DISTM = 0.3908966327472062;
  beyond.THV = 37.22271210334224 * kDeg;
  beyond.XCEN = 2.4230413622527083;
  const DesignGeometry g = to_float(beyond);
  const TracedGeometry t = trace_design(g);
  ASSERT_EQ(t.fault, TraceFault::kSubreflectorOutside);
  engine::CheckReport report;
  engine::check_design(g, t, 0, "m", report);
  EXPECT_FALSE(report.pass());
  EXPECT_GE(report.failed, 1);
  EXPECT_FALSE(report[engine::CheckId::kCollimation].measured);
  EXPECT_FALSE(report[engine::CheckId::kCollimation].pass);

  // Each fault of a trace that stops on its way fails the check where it stopped, on a design
  // that passes every check when traced.
  struct Case {
    TraceFault fault;
    engine::CheckId fails;
  };
  constexpr Case kCases[] = {
      {TraceFault::kMissesSubreflector, engine::CheckId::kEdges},
      {TraceFault::kSubreflectorOutside, engine::CheckId::kSubreflector},
      {TraceFault::kMissesMainReflector, engine::CheckId::kAperture},
      {TraceFault::kNoHyperbola, engine::CheckId::kCollimation},  // in float a design A < C can still say so
  };
  const DesignGeometry sound = to_float(forward_design(1.0, 45 * kDeg, 35.2368 * kDeg, 15 * kDeg));
  TracedGeometry stopped = trace_design(sound);
  engine::check_design(sound, stopped, 0, "m", report);
  ASSERT_TRUE(report.pass());
  for (const Case& c : kCases) {
    SCOPED_TRACE(engine::trace_fault_text(c.fault));
    stopped.fault = c.fault;
    engine::check_design(sound, stopped, 0, "m", report);
    EXPECT_FALSE(report.pass());
    EXPECT_EQ(report.failed, 1);
    EXPECT_FALSE(report[c.fails].pass);
    EXPECT_EQ(report[c.fails].message, "the rays could not be traced: " + engine::trace_fault_text(c.fault));
    EXPECT_EQ(report.cause, report[c.fails].message);
    EXPECT_EQ(report.unmeasured, 11);  // the traced checks but the one that fails
  }
}

struct MeetsCase {
  double value;
  engine::Test test;
  double limit;
  bool want;
};

// A design exactly on a limit is not sound where the limit is strict.
TEST(DesignCheck, StrictTestsAreStrict) {
  using enum engine::Test;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const MeetsCase cases[] = {
      {0, kAbove, 0, false},  {1e-300, kAbove, 0, true}, {0, kAtLeast, 0, true}, {-1e-300, kAtLeast, 0, false},
      {0, kAtMost, 0, true},  {1e-300, kAtMost, 0, false}, {nan, kAtMost, 1, false}, {nan, kAbove, 0, false},
      {nan, kAtLeast, 0, false},
  };
  for (const MeetsCase& c : cases) {
    EXPECT_EQ(engine::meets(c.value, c.test, c.limit), c.want) << c.value << " " << engine::test_symbol(c.test) << " " << c.limit;
  }
  // Option 4 with the feed on the main reflector surface: DISTM = 0 exactly, and nothing else
  // wrong with the design. (The command line refuses a length that is not positive; the engine
  // takes it.)
  using enum Param;
  const DesignGeometry g = testing::solve_typed(4, {{kDM, 1}, {kTHO, 45}, {kDS, 0.2f}, {kDISTM, 0}}).g;
  ASSERT_EQ(g.DISTM, 0);
  engine::CheckReport report;
  engine::check_design(g, 4, "m", report);
  EXPECT_EQ(outcome(report).failed, std::set<std::string>{"physical"});
  EXPECT_EQ(report.cause, "Lm 0 m is not positive: the feed must stand in front of the main reflector");
}

// A reported quantity that does not belong to the design: the worked design of option 1 with one
// of them moved, far beyond what float rounding leaves (a hundredth, or for CLR, whose sound value
// is zero, a hundredth of F). The trace builds the antenna from F, THO, C, A and THE alone, so the
// one check that measures the moved quantity fails, and it is the cause.
TEST(DesignCheck, AWronglyReportedQuantityFailsTheCheckThatMeasuresIt) {
  struct Case {
    float DesignGeometry::*field;
    float factor;
    float offset;
    std::string check;
    std::string_view cause;  // how the message starts
  };
  const Case cases[] = {
      {&DesignGeometry::DM, 1.01f, 0, "aperture", "the traced aperture edges span 1.514, "},
      {&DesignGeometry::DS, 1.01f, 0, "chord", "the traced subreflector chord is 0.2, "},
      {&DesignGeometry::THS, 1.01f, 0, "edges", "F1 sees a subreflector edge 0.35"},
      {&DesignGeometry::ECC, 1.01f, 0, "a", "C/ECC is 0.1055, "},
      {&DesignGeometry::DISTM, 1.01f, 0, "distm", "the traced feed point stands 0.6568, "},
      {&DesignGeometry::THV, 1.01f, 0, "thv", "the main reflector point on the subreflector axis sees a subreflector edge at 5.545°, "},
      {&DesignGeometry::XCEN, 1.01f, 0, "xcen", "the traced aperture centre stands 0.928, "},
      {&DesignGeometry::CLR, 1, 0.01f, "clr", "the traced beam clearance is "},
  };
  const DesignGeometry sound = testing::solve_typed(testing::worked_examples()[0]).g;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    DesignGeometry g = sound;
    g.*c.field = g.*c.field * c.factor + c.offset;
    engine::CheckReport report;
    engine::check_design(g, 1, "", report);
    const Outcome o = outcome(report);
    EXPECT_EQ(o.failed, std::set<std::string>{c.check});
    EXPECT_TRUE(o.unmeasured.empty());
    EXPECT_TRUE(report.cause.starts_with(c.cause)) << report.cause;
    EXPECT_EQ(engine::check_lines(report)[0], "The design is not sound: " + report.cause + ".");
  }
}

// Option 4 with a feed only 0.1 in front of a main reflector of diameter 1 at 30°. Worked in
// double apart from the engine: THS = 10.48° closes G2 with the F of G1, F = 2.5417 and, by the
// inverse of G5, C = 1.3121; the quadratic in 1/ECC, 0.4774·x² + 0.49·x + 0.004423 = 0, has the
// roots −1.0173 and −0.009237, both negative, so no choice makes the subreflector a hyperboloid.
// The solver takes the second: ECC = 1/−0.009237 = −108.26.
// The feed angle that G5 and G3 leave is 10.67°, above THS: that is the first cause.
TEST(DesignCheck, AnEccentricityBelowOneIsNoHyperboloid) {
  const Checked c = checked({"--solver", "dialogue", "Dm=1", "To=30", "Ds=0.49", "Lm=0.1"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.object["option"], 4);
  EXPECT_NEAR(c.object["quantities"]["ECC"].get<double>(), -108.26, 0.01);
  EXPECT_EQ(c.failed, (std::set<std::string>{"physical", "collimation", "path_length", "aperture", "chord", "edges",
                                             "a", "distm", "thv", "xcen", "clr", "subreflector", "clearance"}));
  EXPECT_EQ(message(c, "physical"),
            "Te 10.67° is not below THS 10.48°: a Cassegrain subreflector needs Te < THS; "
            "ECC -108.3 is not above 1: the subreflector is no hyperboloid; "
            "A -0.01212 m is not positive: the hyperboloid needs a positive semi-axis");
  EXPECT_EQ(message(c, "aperture"),
            "not measured: the rays could not be traced: with these a and c there is no hyperbola branch around F1 "
            "(it needs 0 < a < c)");
}

// ---- What a failed check says --------------------------------------------------------------------

struct DigitsCase {
  double a, b;
  int from, want;
};
constexpr DigitsCase kDigits[] = {
    {2.63512, 2.63543, 4, 5},                  // 2.635 and 2.635; 2.6351 and 2.6354
    {0.999999940395355224609375, 1, 4, 7},     // the float below 1 rounds to 1 up to 6 digits
    {1.0004e-5, 1e-5, 3, 5},                   // 1e-05, 1e-05, 1.0004e-05
    {1.0000000000000002, 1, 4, 17},            // 1 + 2^-52: the most a double needs
    {2.5, 2.5, 4, 4},                          // equal: nothing to tell apart
    {std::numeric_limits<double>::quiet_NaN(), 1, 4, 4},
};

TEST(DesignCheck, NumbersGetTheDigitsThatTellThemApart) {
  for (const DigitsCase& c : kDigits) EXPECT_EQ(engine::telling_digits(c.a, c.b, c.from), c.want) << c.a << " " << c.b;
}

struct LineCase {
  double value;
  engine::Test test;
  double limit;
  std::string measure;
  std::string_view want;
};

TEST(DesignCheck, AValueNeverReadsAsItsLimit) {
  using enum engine::Test;
  const LineCase cases[] = {
      {2.42, kAbove, 1, "", "2.42 > 1"},
      {1.3e-8, kAtMost, 1e-5, "of DM", "1.3e-08 of DM <= 1e-05 of DM"},
      {1.0004, kAbove, 1, "", "1.0004 > 1"},                                     // not "1 > 1"
      {1.0004e-5, kAtMost, 1e-5, "of DM", "1.0004e-05 of DM <= 1e-05 of DM"},    // failed
      {-0.00020001, kAtLeast, -0.0002, "m", "-0.00020001 m >= -0.0002 m"},        // failed
      {std::numeric_limits<double>::quiet_NaN(), kAtLeast, -0.0002, "m", "not measured (it must be >= -0.0002 m)"},
  };
  for (const LineCase& c : cases) {
    engine::CheckResult r;
    r.value = c.value;
    r.test = c.test;
    r.limit = c.limit;
    r.measure = c.measure;
    r.measured = !std::isnan(c.value);  // as check_design leaves a check it could not make
    EXPECT_EQ(engine::check_line(r), c.want);
  }
}

// A number as a message writes it ("1.5144", "4.5e-05"), read from `at` on, and the place value
// of its last digit (1e-4, 1e-6): it lies within half of that of the value it stands for.
struct Written {
  double value = 0;
  double last_digit = 0;
  std::string text;
};

Written number_at(const std::string& message, std::size_t& at) {
  Written w;
  std::size_t used = 0;
  w.value = std::stod(message.substr(at), &used);
  w.text = message.substr(at, used);
  at += used;
  const std::size_t e = w.text.find('e');
  const std::string mantissa = w.text.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  const int exponent = e == std::string::npos ? 0 : std::stoi(w.text.substr(e + 1));
  w.last_digit = std::pow(10.0, exponent - decimals);
  return w;
}

const engine::CheckResult& result_named(const engine::CheckReport& report, std::string_view name) {
  for (const engine::CheckResult& r : report.results) {
    if (r.name == name) return r;
  }
  ADD_FAILURE() << "no check " << name;
  return report.results[0];
}

// The worked design of option 1 with the diameters it reports moved by three times the tolerance
// of a traced length, in the primary build 3e-5 of themselves, far less than the four digits of a
// message show: the traced aperture and chord are the design's own, and the messages must show
// them apart from DM and DS.
TEST(DesignCheck, ALengthThatFailsIsShownApartFromTheOneItShouldEqual) {
  const DesignGeometry sound = testing::solve_typed(testing::worked_examples()[0]).g;
  DesignGeometry g = sound;
  g.DM = static_cast<float>(static_cast<double>(sound.DM) * (1 + 3 * kTraceLength));
  g.DS = static_cast<float>(static_cast<double>(sound.DS) * (1 - 3 * kTraceLength));
  engine::CheckReport report;
  engine::check_design(g, 1, "m", report);
  std::set<std::string> failed;
  for (const engine::CheckResult& r : report.results) {
    if (!r.pass) failed.insert(std::string(r.name));
  }
  EXPECT_EQ(failed, (std::set<std::string>{"aperture", "chord"}));

  struct Case {
    std::string_view check, before, name;
    double traced, reported;  // the design's own length, and the one the record now gives
  };
  const Case cases[] = {
      {"aperture", "the traced aperture edges span ", "DM", sound.DM, g.DM},
      {"chord", "the traced subreflector chord is ", "DS", sound.DS, g.DS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    // "<before>T m, D m less than DM = R m", T and R written differently.
    const std::string m = result_named(report, c.check).message;
    ASSERT_TRUE(m.starts_with(c.before)) << m;
    std::size_t at = c.before.size();
    const Written traced = number_at(m, at);
    ASSERT_EQ(m.substr(at, 4), " m, ") << m;
    at += 4;
    const Written difference = number_at(m, at);
    const std::string_view relation = c.traced < c.reported ? " m less than " : " m more than ";
    ASSERT_EQ(m.substr(at, relation.size()), relation) << m;
    at += relation.size();
    ASSERT_EQ(m.substr(at, c.name.size() + 3), std::string(c.name) + " = ") << m;
    at += c.name.size() + 3;
    const Written reported = number_at(m, at);
    EXPECT_EQ(m.substr(at), " m");
    EXPECT_NE(traced.text, reported.text);
    // Each within half its last digit; the traced one, and so the difference, also within what
    // the sound design's own check allows its trace.
    EXPECT_NEAR(traced.value, c.traced, 0.5 * traced.last_digit + kTraceLength * c.traced);
    EXPECT_NEAR(reported.value, c.reported, 0.5 * reported.last_digit);
    EXPECT_NEAR(difference.value, std::fabs(c.reported - c.traced),
                0.5 * difference.last_digit + kTraceLength * c.traced);
  }
}

TEST(DesignCheck, AnEccentricityJustBelowOneDoesNotReadAsOne) {
  DesignGeometry g = testing::solve_typed(testing::worked_examples()[0]).g;
  g.ECC = std::nextafter(1.0f, 0.0f);  // 1 − 2^-24
  engine::CheckReport report;
  engine::check_design(g, 1, "", report);
  EXPECT_EQ(outcome(report).failed, (std::set<std::string>{"physical", "a"}));  // A is no longer C/ECC
  EXPECT_EQ(result_named(report, "physical").message, "ECC 0.9999999 is not above 1: the subreflector is no hyperboloid");
}

// G2's subreflector diameter, the largest that clears the beam, at half angle t (radians).
double clearing_diameter(double F, double THO, double t) {
  return std::sin(t) * std::sin(THO - t) * 4 * F / ((std::cos(THO - t) + 1) * std::sin(THO + t));
}

// The feed horn's shadow against the blockage tolerance, 1% of the aperture's area. On the worked
// design (F 1, To 45°, Ds 0.2, Te 15°: Dm 1.514443, F2's shadow 0.564 from the aperture's centre,
// 0.757 its radius) a horn of D up to 0.3 casts its shadow wholly inside, an ellipse of half axes
// D/2·cos 45° and D/2, so its share is D²·cos 45°/Dm²: D 0.07, 0.151%, passes with its share in
// words; D 0.25, 0.0625·0.707107/2.293537 = 1.927%, fails with it, and the blockage efficiency of
// a uniform aperture, (1 − 0.019269)² = 0.9618.
TEST(DesignCheck, TheHornsShadowAgainstTheBlockageTolerance) {
  const std::vector<std::string> worked = {"F=1", "To=45", "Ds=0.2", "Te=15"};
  const auto with_horn = [&](const char* horn) {
    std::vector<std::string> args = worked;
    args.insert(args.end(), {"--horn", horn});
    return checked(args);
  };
  const Checked small = with_horn("0.07");
  EXPECT_EQ(small.status, 0);
  EXPECT_EQ(small.failed, std::set<std::string>{});
  EXPECT_EQ(small.object["check"]["pass"], true);
  EXPECT_EQ(message(small, "feed_point"),
            "the feed horn's shadow covers 0.151% of the aperture, within the 1% tolerated: a blockage efficiency "
            "of 0.997");
  const Checked large = with_horn("0.25");
  EXPECT_EQ(large.status, 1);
  EXPECT_EQ(large.failed, std::set<std::string>{"feed_point"});
  EXPECT_EQ(message(large, "feed_point"),
            "the feed horn's shadow covers 1.93% of the aperture, above the 1% tolerated: a blockage efficiency "
            "of 0.9618");
  EXPECT_EQ(large.object["check"]["cause"], message(large, "feed_point"));

  // In-process, the tolerance as given: the 0.151% shadow against limits either side of it, and 0,
  // which no shadow meets. A horn clear of the beam is a plain pass whatever the limit.
  const DoubleDesign d = forward_design(1.0, 45 * kDeg, 35.2368 * kDeg, 15 * kDeg);
  antenna::AntennaInputs in;
  in.horn_diameter = 0.07;
  const antenna::Performance p = antenna::antenna_performance(d, in);
  const double share = 0.07 * 0.07 * std::cos(45 * kDeg) / (d.DM * d.DM);
  ASSERT_NEAR(*p.horn_blocked_fraction, share, 1e-14);
  struct Case {
    double tolerance;
    bool pass;
  };
  constexpr Case kCases[] = {{0.01, true}, {0.0016, true}, {0.0015, false}, {0.0, false}};
  engine::CheckReport report;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tolerance);
    engine::check_design(to_float(d), 0, "m", report, 0, &p, c.tolerance);
    const engine::CheckResult& r = report[engine::CheckId::kFeedPoint];
    EXPECT_EQ(r.pass, c.pass);
    EXPECT_EQ(r.warning, c.pass);
    EXPECT_EQ(r.value, *p.horn_blocked_fraction);
    EXPECT_EQ(r.limit, c.tolerance);
    EXPECT_EQ(report.pass(), c.pass);
  }
  // The design held 0.2 clear of the beam, and a horn whose shadow stays below it.
  const DoubleDesign clear = forward_design(1, 35 * kDeg, 20 * kDeg, 10 * kDeg, 0.2);
  in.horn_diameter = 0.2;
  const antenna::Performance q = antenna::antenna_performance(clear, in);
  engine::check_design(to_float(clear), 0, "m", report, 0.2, &q, 0.0);
  EXPECT_TRUE(report[engine::CheckId::kFeedPoint].pass);
  EXPECT_FALSE(report[engine::CheckId::kFeedPoint].warning);
  EXPECT_EQ(report[engine::CheckId::kFeedPoint].value, 0.0);
}

// Option 1 at an offset angle of only 15°: no half angle between 0 and the offset angle gives a
// subreflector of 0.12 that clears the beam (the largest is 0.0276), so the root search fails and
// whatever it returns puts the subreflector into the beam. Where the search ends, unbracketed,
// hangs on every rounding of its steps: the two builds' arithmetic ends it at −5.795 and −5.799
// rad, with clearances of −0.1555 and −0.1545.
TEST(DesignCheck, ASubreflectorInTheBeamFails) {
  const double THO = 15 * std::acos(-1.0) / 180;
  double largest = 0;
  for (int k = 1; k < 1500; ++k) largest = std::max(largest, clearing_diameter(0.3, THO, THO * k / 1500));
  ASSERT_LT(largest, 0.03);

  const Checked c = checked({"--solver", "dialogue", "F=0.3", "To=15", "Ds=0.12", "Te=20"});
  EXPECT_EQ(c.status, 1);
  // The search's THS of −332° is the root cause.
  EXPECT_EQ(c.failed, (std::set<std::string>{"physical", "clearance"}));
  EXPECT_TRUE(message(c, "physical").starts_with("Te 20° is not below THS -332")) << message(c, "physical");
  // The traced gap is the clearance the engine reports.
  const float CLR = testing::json_float(c.object["quantities"]["CLR"]);
  EXPECT_NEAR(CLR, testing::by_variant(-0.1555, -0.1545), 5e-5);
  EXPECT_EQ(message(c, "clearance"), testing::by_variant("the subreflector reaches into the main beam by 0.1555 m",
                                                         "the subreflector reaches into the main beam by 0.1545 m"));
  EXPECT_FALSE(c.object["warnings"].empty());
}

// The same offset angle with a narrower feed: a subreflector of 0.02 fits, the larger ones do not.
TEST(DesignCheck, ASweepFailsWhenOneOfItsDesignsFails) {
  const std::vector<std::string> args = {"--solver", "dialogue", "--check", "F=0.3", "To=15", "Te=5", "--sweep", "Ds=0.02:0.12:0.05"};
  std::vector<std::string> csv = args;
  csv.push_back("--csv");
  const testing::Run run = run_design(csv);
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = testing::lines_of(run.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[1].ends_with(",PASS,")) << lines[1];
  for (const std::size_t i : {2u, 3u}) {
    EXPECT_NE(lines[i].find(",FAIL,"), std::string::npos) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(" clearance")) << lines[i];
  }

  const testing::Run text = run_design(args);
  EXPECT_EQ(text.status, 1);
  EXPECT_TRUE(text.out.ends_with("\n2 of 3 designs fail a check.\n")) << text.out;
  const std::vector<std::string> err = testing::lines_of(text.err);
  // Row 1: F2 in the beam; rows 2 and 3: the root finder's warnings, the failed checks.
  ASSERT_EQ(err.size(), 5u);
  EXPECT_TRUE(err[0].starts_with("ombrelta-design: row 1 (Ds 0.02): warning: the feed point F2 lies inside")) << err[0];
  EXPECT_TRUE(err[4].starts_with("ombrelta-design: row 3 (Ds 0.120000005): check failed: ")) << err[4];
  EXPECT_NE(err[4].find("; the subreflector reaches into the main beam by 0.1"), std::string::npos) << err[4];
}

}  // namespace
}  // namespace ombrelta

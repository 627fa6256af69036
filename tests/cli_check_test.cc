// --check: sound designs pass, designs that are no antenna fail with status 1 and say what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "cli/check.h"
#include "cli_test_support.h"

namespace ombrelta {
namespace {

using testing::json_objects;
using testing::run_design;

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
        cli::CheckReport report;
        cli::check_design(again[option - 2].g, option, "", report);
        EXPECT_TRUE(report.pass()) << "option " << option << ": " << report.results[0].message;
        for (const cli::CheckResult& r : report.results) EXPECT_TRUE(r.pass) << r.name << ": " << r.message;
      }
    }
  }
}

// Option 2 with a long focal length: the offset angle of G1 has no real value, and nothing else
// that follows from it has one either.
TEST(DesignCheck, ADesignThatDoesNotCloseFails) {
  const Checked c = checked({"Dm=1", "F=3", "Ds=0.1", "Te=10"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.object["check"]["pass"], false);
  EXPECT_EQ(c.failed, (std::set<std::string>{"finite", "eccentricity", "a", "c", "distm", "collimation",
                                             "path_length", "aperture", "chord", "subreflector", "clearance"}));
  EXPECT_EQ(message(c, "finite"),
            "not a number: THO, A, C, THS, ECC, DISTM, THV, CLR, XCEN (the prescribed values close no real design)");
  EXPECT_EQ(message(c, "eccentricity"), "the eccentricity is not a number: there is no subreflector");
  EXPECT_EQ(message(c, "chord"), "not traced: F, C, A, THO, THS or THE is not a finite number");
}

// Option 4 with a feed only 0.1 in front of a main reflector of diameter 1 at 30°. Worked in
// double apart from the engine: THS = 10.48° closes G2 with the F of G1, F = 2.5417 and, by the
// inverse of G5, C = 1.3121; the quadratic in 1/ECC, 0.4774·x² + 0.49·x + 0.004423 = 0, has the
// roots −1.0173 and −0.009237, both negative, so no choice makes the subreflector a hyperboloid.
// The solver takes the second: ECC = 1/−0.009237 = −108.26.
TEST(DesignCheck, AnEccentricityBelowOneIsNoHyperboloid) {
  const Checked c = checked({"Dm=1", "To=30", "Ds=0.49", "Lm=0.1"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.object["option"], 4);
  EXPECT_NEAR(c.object["quantities"]["ECC"].get<double>(), -108.26, 0.01);
  EXPECT_EQ(c.failed, (std::set<std::string>{"eccentricity", "a", "collimation", "path_length", "aperture", "chord",
                                             "subreflector", "clearance"}));
  EXPECT_EQ(message(c, "eccentricity"), "an eccentricity of -108.3 is no hyperboloid (a hyperboloid's is above 1)");
  EXPECT_EQ(message(c, "a"), "the hyperboloid's a of -0.01212 m is no semi-axis (it must be positive)");
  EXPECT_EQ(message(c, "aperture"),
            "not traced: with these a and c there is no hyperbola branch around F1 (it needs 0 < a < c)");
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
  for (const DigitsCase& c : kDigits) EXPECT_EQ(cli::telling_digits(c.a, c.b, c.from), c.want) << c.a << " " << c.b;
}

struct LineCase {
  double value;
  cli::Test test;
  double limit;
  std::string measure;
  std::string_view want;
};

TEST(DesignCheck, AValueNeverReadsAsItsLimit) {
  using enum cli::Test;
  const LineCase cases[] = {
      {2.42, kAbove, 1, "", "2.42 > 1"},
      {1.3e-8, kAtMost, 1e-5, "of DM", "1.3e-08 of DM <= 1e-05 of DM"},
      {1.0004, kAbove, 1, "", "1.0004 > 1"},                                     // not "1 > 1"
      {1.0004e-5, kAtMost, 1e-5, "of DM", "1.0004e-05 of DM <= 1e-05 of DM"},    // failed
      {-0.00020001, kAtLeast, -0.0002, "m", "-0.00020001 m >= -0.0002 m"},        // failed
      {std::numeric_limits<double>::quiet_NaN(), kAtLeast, -0.0002, "m", "not measured (it must be >= -0.0002 m)"},
  };
  for (const LineCase& c : cases) {
    cli::CheckResult r;
    r.value = c.value;
    r.test = c.test;
    r.limit = c.limit;
    r.measure = c.measure;
    EXPECT_EQ(cli::check_line(r), c.want);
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

const cli::CheckResult& result_named(const cli::CheckReport& report, std::string_view name) {
  for (const cli::CheckResult& r : report.results) {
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
  cli::CheckReport report;
  cli::check_design(g, 1, "m", report);
  std::set<std::string> failed;
  for (const cli::CheckResult& r : report.results) {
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
  cli::CheckReport report;
  cli::check_design(g, 1, "", report);
  EXPECT_EQ(report.failed, 1);
  const cli::CheckResult& r = result_named(report, "eccentricity");
  EXPECT_EQ(r.message, "an eccentricity of 0.9999999 is no hyperboloid (a hyperboloid's is above 1)");
  EXPECT_EQ(cli::check_line(r), "0.9999999 > 1");
}

// G2's subreflector diameter, the largest that clears the beam, at half angle t (radians).
double clearing_diameter(double F, double THO, double t) {
  return std::sin(t) * std::sin(THO - t) * 4 * F / ((std::cos(THO - t) + 1) * std::sin(THO + t));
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

  const Checked c = checked({"F=0.3", "To=15", "Ds=0.12", "Te=20"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.failed, std::set<std::string>{"clearance"});
  // The traced gap is the clearance the engine reports.
  const float CLR = testing::json_float(c.object["quantities"]["CLR"]);
  EXPECT_NEAR(CLR, testing::by_variant(-0.1555, -0.1545), 5e-5);
  EXPECT_EQ(message(c, "clearance"), testing::by_variant("the subreflector reaches into the main beam by 0.1555 m",
                                                         "the subreflector reaches into the main beam by 0.1545 m"));
  EXPECT_FALSE(c.object["warnings"].empty());
}

// The same offset angle with a narrower feed: a subreflector of 0.02 fits, the larger ones do not.
TEST(DesignCheck, ASweepFailsWhenOneOfItsDesignsFails) {
  const std::vector<std::string> args = {"--check", "F=0.3", "To=15", "Te=5", "--sweep", "Ds=0.02:0.12:0.05"};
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
  ASSERT_EQ(err.size(), 4u);  // rows 2 and 3: the root finder's warnings, the failed checks
  EXPECT_TRUE(err[3].starts_with("ombrelta-design: row 3 (Ds 0.120000005): check failed: ")) << err[3];
  EXPECT_NE(err[3].find("; the subreflector reaches into the main beam by 0.1"), std::string::npos) << err[3];
}

}  // namespace
}  // namespace ombrelta

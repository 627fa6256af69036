// The check of a family design (engine/check.h, check_family_design): every family's sound designs
// pass, and a design with one quantity that does not belong to its surfaces fails the check that
// measures it; the feed point and the horn's rim against the beam; a design that cannot be traced
// never passes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "complete/families.h"
#include "engine/check.h"

namespace ombrelta::engine {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

// One sound design of each family, a margin in two of them.
std::vector<FamilyDesign> sound_designs() {
  return {
      family_design(Family::kClassicalCassegrain, 1.0, 45 * kDeg, 35.2368 * kDeg, 15 * kDeg),
      family_design(Family::kClassicalCassegrain, 1.0, 45 * kDeg, 30 * kDeg, 12 * kDeg, 0.01),
      family_design(Family::kCompensatedCassegrain, 0.9, 39.1522 * kDeg, 23.6573 * kDeg, 12 * kDeg),
      family_design(Family::kClassicalGregorian, 1.0, 40 * kDeg, 22 * kDeg, 12 * kDeg),
      family_design(Family::kClassicalGregorian, 1.0, 35 * kDeg, 21 * kDeg, 9 * kDeg, 0.03),
      family_design(Family::kCompensatedGregorian, 1.0, 40 * kDeg, 22 * kDeg, 12 * kDeg, 2 * std::tan(9 * kDeg) + 0.05),
  };
}

TEST(FamilyCheck, SoundDesignsOfEveryFamilyPass) {
  for (const FamilyDesign& d : sound_designs()) {
    SCOPED_TRACE(std::string(family_name(d.family)) + " h " + std::to_string(d.H));
    ASSERT_TRUE(family_failures(d).empty());
    CheckReport report;
    check_family_design(d, "m", 0, kBlockageTolerance, report);
    EXPECT_EQ(report.failed, 0) << joined(check_lines(report), "\n");
    EXPECT_EQ(report.unmeasured, 0);
    EXPECT_TRUE(check_summary(report).empty());
    const std::vector<std::string> lines = check_lines(report);
    EXPECT_EQ(lines.front(), "Checks of the design traced in double, each against its limit:");
    EXPECT_EQ(lines.back(), "The design passes every check.");
    EXPECT_EQ(lines[1], "  PASS  " + std::string(report[CheckId::kPhysical].what) + ": none of 13 fails");
    // The closure is the family's, in words.
    const std::string_view closure = report[CheckId::kClearance].what;
    EXPECT_NE(closure.find(is_gregorian(d.family) ? "Gregorian" : "Cassegrain"), std::string_view::npos);
    EXPECT_NE(closure.find(d.family == Family::kClassicalGregorian ? "feed point F2" : "subreflector"),
              std::string_view::npos);
  }
}

// A quantity changed by a part in a million (or an angle by a microradian) no longer belongs to
// the design's surfaces: the check that measures it fails, and no other quantity's.
TEST(FamilyCheck, EachQuantityIsMeasured) {
  struct Case {
    double FamilyDesign::*field;
    CheckId fails;
    const char* name;
  };
  const Case kCases[] = {
      {&FamilyDesign::DM, CheckId::kAperture, "aperture"},
      {&FamilyDesign::DS, CheckId::kChord, "chord"},
      {&FamilyDesign::THO, CheckId::kEdges, "edges"},
      {&FamilyDesign::THS, CheckId::kEdges, "edges"},
      {&FamilyDesign::THE, CheckId::kSemiAxis, "te"},
      {&FamilyDesign::DISTM, CheckId::kFeedDistance, "distm"},
      {&FamilyDesign::XCEN, CheckId::kCentre, "xcen"},
      {&FamilyDesign::CLR, CheckId::kClearanceGap, "clr"},
      {&FamilyDesign::ECC, CheckId::kAperture, "aperture"},  // the same foci, the rim elsewhere
  };
  for (const FamilyDesign& sound : sound_designs()) {
    for (const Case& k : kCases) {
      SCOPED_TRACE(std::string(family_name(sound.family)) + " " + k.name);
      FamilyDesign d = sound;
      d.*k.field = d.*k.field * (1 + 1e-6) + 1e-6;
      CheckReport report;
      check_family_design(d, "m", 0, kBlockageTolerance, report);
      EXPECT_FALSE(report.pass());
      EXPECT_FALSE(report[k.fails].pass);
      EXPECT_EQ(report[k.fails].name, k.name);
    }
  }
}

// The margin the design was made for: a traced margin below it fails the closure.
TEST(FamilyCheck, TheClosureKeepsTheMargin) {
  for (FamilyDesign d : sound_designs()) {
    SCOPED_TRACE(family_name(d.family));
    d.H += 1e-3;
    CheckReport report;
    check_family_design(d, "m", 0, kBlockageTolerance, report);
    EXPECT_FALSE(report[CheckId::kClearance].pass);
    EXPECT_EQ(report.failed, 1);
    EXPECT_NE(report.cause.find("below the"), std::string::npos);
  }
}

// The feed against the beam. The worked compensated Cassegrain has F2 0.324060 below the beam and
// its feed axis at 33.0757° below +x: a horn of diameter D reaches D/2·0.837950 of it.
TEST(FamilyCheck, FeedPointAndHorn) {
  const FamilyDesign d = sound_designs()[2];
  struct Case {
    double horn;
    double gap;       // by hand; the horn's rim, or F2 without one
    const char* row;  // PASS, WARN or FAIL
  };
  constexpr Case kCases[] = {
      {0.0, 0.324060, "PASS"},
      {0.5, 0.324060 - 0.25 * 0.837950, "PASS"},
      {0.78, 0.324060 - 0.39 * 0.837950, "WARN"},  // 0.0027 into the beam: a sliver of shadow
      {1.5, 0.324060 - 0.75 * 0.837950, "FAIL"},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.horn);
    CheckReport report;
    check_family_design(d, "m", k.horn, kBlockageTolerance, report);
    const CheckResult& c = report[CheckId::kFeedPoint];
    EXPECT_NEAR(c.value, k.gap, 1e-5);
    const std::string row = c.warning ? "WARN" : c.pass ? "PASS" : "FAIL";
    EXPECT_EQ(row, k.row) << c.message;
    if (row != "PASS") {
      EXPECT_NE(c.message.find("% tolerated"), std::string::npos);
    }
    EXPECT_EQ(report.pass(), row != "FAIL");
  }
  // Without a horn, F2 inside the beam (the classical Cassegrain of the same Dm, F, To, Te) passes
  // with a warning, as check_design's feed_point.
  const FamilyDesign c = family_design(Family::kClassicalCassegrain, 0.9, 39.1522 * kDeg, 23.6573 * kDeg, 12 * kDeg);
  CheckReport report;
  check_family_design(c, "m", 0, kBlockageTolerance, report);
  EXPECT_TRUE(report.pass());
  EXPECT_TRUE(report[CheckId::kFeedPoint].warning);
  EXPECT_NEAR(report[CheckId::kFeedPoint].value, -0.24, 0.005);
  EXPECT_NE(report[CheckId::kFeedPoint].message.find("inside the main reflector's beam"), std::string::npos);
}

// A design that cannot be traced is never a pass, whatever its numbers claim.
TEST(FamilyCheck, UntraceableNeverPasses) {
  FamilyDesign nan = sound_designs()[0];
  nan.C = std::numeric_limits<double>::quiet_NaN();
  FamilyDesign other_sheet = sound_designs()[2];
  other_sheet.ECC = 1.02;  // its asymptotes close in: the cone's edge rays miss the sheet
  other_sheet.A = other_sheet.C / other_sheet.ECC;
  for (const FamilyDesign& d : {nan, other_sheet}) {
    CheckReport report;
    check_family_design(d, "m", 0, kBlockageTolerance, report);
    EXPECT_FALSE(report.pass());
    EXPECT_FALSE(report.cause.empty());
    EXPECT_GT(report.failed, 0);
    EXPECT_FALSE(check_summary(report).empty());
  }
}

}  // namespace
}  // namespace ombrelta::engine

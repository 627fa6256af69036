// Whether a design is a sound antenna, in words: nothing for a physical design, the root cause
// first, the value with its unit, and no condition repeated on a quantity that is not a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/soundness.h"
#include "geometry/forward.h"
#include "geometry/options.h"
#include "lexical/number_text.h"

namespace ombrelta {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The worked design of option 1: F 1, THO 45°, THS 35.2368°, THE 15° (geometry/forward.h).
DoubleDesign worked() { return forward_design(1, 45 * kDegree, 35.2368 * kDegree, 15 * kDegree); }

TEST(Soundness, APhysicalDesignHasNoReason) { EXPECT_TRUE(engine::unsound_reasons(worked(), "m").empty()); }

TEST(Soundness, EachFailedConditionIsSaidWithItsValue) {
  DoubleDesign d = worked();
  d.F = -1;
  const std::vector<std::string> lines = engine::unsound_reasons(d, "m");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "F -1 m is not positive: the main reflector needs a positive focal length");
  // THE 40° above THS 35.24°: the root cause, before what it brings.
  const DoubleDesign wide_feed = forward_design(1, 45 * kDegree, 35.2368 * kDegree, 40 * kDegree);
  const std::vector<std::string> feed = engine::unsound_reasons(wide_feed, "");
  ASSERT_FALSE(feed.empty());
  EXPECT_EQ(feed[0], "Te 40° is not below THS 35.24°: a Cassegrain subreflector needs Te < THS");
}

TEST(Soundness, AQuantityThatIsNotANumberIsSaidOnce) {
  DoubleDesign d = worked();
  d.THS = std::numeric_limits<double>::quiet_NaN();  // fails Te < THS, THS < To, To + THS < 180° too
  EXPECT_EQ(engine::unsound_reasons(d, "m"),
            std::vector<std::string>{
                "a quantity of the design is not a finite number: the relations have no solution here"});
  EXPECT_TRUE(engine::unsound_reasons(d, "m", false).empty());
}

// To is quoted in degrees, THS beside it with the digits that tell them apart; a To that is not a
// number is said by the line of quantities that are not numbers, not as "To nan°".
TEST(Soundness, ToInDegreesAndAToThatIsNotANumber) {
  const DoubleDesign crossing = forward_design(1, 30 * kDegree, 35 * kDegree, 15 * kDegree);
  // Each also turns a length negative (Ds, Dm), said first; the angles' lines follow.
  const auto says = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(says(engine::unsound_reasons(crossing, "m"),
                   "THS 35° is not below To 30°: an offset main reflector lies wholly on one side of its axis, THS < To"));
  EXPECT_TRUE(says(engine::unsound_reasons(forward_design(1, 150 * kDegree, 35 * kDegree, 15 * kDegree), ""),
                   "To + THS 185° is not below 180°: the upper main reflector edge would lie behind F1"));
  DoubleDesign d = worked();
  d.THO = std::numeric_limits<double>::quiet_NaN();
  for (const std::string& line : engine::unsound_reasons(d, "m")) EXPECT_EQ(line.find("To nan"), std::string::npos) << line;
  EXPECT_EQ(engine::unsound_reasons(d, "m").front(),
            "a quantity of the design is not a finite number: the relations have no solution here");
}

// The subreflector beyond the main reflector: the dialogue's relation holds its upper edge on the
// beam whatever To, so above 90° its lower edge lies past the main reflector. DS from that
// relation, 2·sin THS·2·F·tan((THO − THS)/2)/sin(THO + THS), puts the edge DS/(2·sin THS) from F1,
// against 2·F/(1 + cos(THO − THS)) for the main reflector on the same ray.
TEST(Soundness, ASubreflectorBeyondTheMainReflector) {
  const double F = 1;
  const double THO = 100 * kDegree;
  const double THS = 40 * kDegree;
  DoubleDesign d = forward_design(F, THO, THS, 32 * kDegree, 0.05);
  ASSERT_TRUE(engine::unsound_reasons(d, "m").empty());
  d.DS = 2 * std::sin(THS) * 2 * F * std::tan((THO - THS) / 2) / std::sin(THO + THS);
  const double edge = d.DS / (2 * std::sin(THS));
  const double mr = 2 * F / (1 + std::cos(THO - THS));
  ASSERT_GT(edge, mr);
  const std::vector<std::string> lines = engine::unsound_reasons(d, "m");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("the subreflector's lower edge, " + significant(edge, 4) + " m from F1, is not nearer"))
      << lines[0];
  const std::string tail = " m on the same ray: the subreflector must stand in front of the main reflector";
  EXPECT_TRUE(lines[0].ends_with(significant(mr, 4) + tail))
      << lines[0];
}

// The dialogue's float searches stop at a step of 1e-5 rad: option 5's third search stops short,
// at To 45.08° for the 45° its worked design was made from; option 1's converges.
TEST(Soundness, AFloatSearchThatStoppedShort) {
  DesignGeometry five{};
  five.DM = 10;
  five.DS = 2.2228f;
  five.THE = static_cast<float>(10 * kDegree);
  five.DISTM = 1.1074f;
  solve(five, 5, [](std::string_view) {});
  EXPECT_TRUE(engine::search_shortfall(five, 5, "m")
                  .starts_with("the float search stopped short of the design its relations close: To 45.08° where they give 45°"))
      << engine::search_shortfall(five, 5, "m");
  DesignGeometry one{};
  one.F = 1;
  one.THO = static_cast<float>(45 * kDegree);
  one.DS = 0.2f;
  one.THE = static_cast<float>(15 * kDegree);
  solve(one, 1, [](std::string_view) {});
  EXPECT_EQ(engine::search_shortfall(one, 1, "m"), "");
}

}  // namespace
}  // namespace ombrelta

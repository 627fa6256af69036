// Whether a design is a sound antenna, in words: nothing for a physical design, the root cause
// first, the value with its unit, and no condition repeated on a quantity that is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "cli/soundness.h"
#include "geometry/forward.h"

namespace ombrelta {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The worked design of option 1: F 1, THO 45°, THS 35.2368°, THE 15° (geometry/forward.h).
DoubleDesign worked() { return forward_design(1, 45 * kDegree, 35.2368 * kDegree, 15 * kDegree); }

TEST(Soundness, APhysicalDesignHasNoReason) { EXPECT_TRUE(cli::unsound_reasons(worked(), "m").empty()); }

TEST(Soundness, EachFailedConditionIsSaidWithItsValue) {
  DoubleDesign d = worked();
  d.F = -1;
  const std::vector<std::string> lines = cli::unsound_reasons(d, "m");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "F -1 m is not positive: the main reflector needs a positive focal length");
  // THE 40° above THS 35.24°: the root cause, before what it brings.
  const DoubleDesign wide_feed = forward_design(1, 45 * kDegree, 35.2368 * kDegree, 40 * kDegree);
  const std::vector<std::string> feed = cli::unsound_reasons(wide_feed, "");
  ASSERT_FALSE(feed.empty());
  EXPECT_EQ(feed[0], "Te 40° is not below THS 35.24°: a Cassegrain subreflector needs Te < THS");
}

TEST(Soundness, AQuantityThatIsNotANumberIsSaidOnce) {
  DoubleDesign d = worked();
  d.THS = std::numeric_limits<double>::quiet_NaN();  // fails Te < THS, THS < To, To + THS < 180° too
  EXPECT_EQ(cli::unsound_reasons(d, "m"),
            std::vector<std::string>{
                "a quantity of the design is not a finite number: the relations have no solution here"});
  EXPECT_TRUE(cli::unsound_reasons(d, "m", false).empty());
}

}  // namespace
}  // namespace ombrelta

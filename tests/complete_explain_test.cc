// Why a prescription gives no design, and where one would be (complete/solve_any.h, explain): the
// ranges the value scan missed or got wrong, checked against designs just inside and none just
// outside each end; the ranges of a design scaled by 1e-300 and 1e300 are the ranges scaled; the
// root cause named first; a Te of 90° or more.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "complete/solve_any.h"

namespace ombrelta {
namespace {

using enum Param;

constexpr double kDeg = std::numbers::pi / 180;

bool has_design(Prescription p, std::size_t i, double v) {
  p.given[i].value = v;
  return !solve_any(p).empty();
}

// Every end that is not a domain bound has designs 1e-9 inside and none 1e-9 outside, and the
// value given lies in no interval.
void expect_ends_hold(const Prescription& p, const NoDesign& why) {
  for (std::size_t i = 0; i < 4; ++i) {
    const double given = p.given[i].value;
    for (const Interval& r : why.feasible[i].intervals) {
      SCOPED_TRACE(testing::Message() << param_info(p.given[i].param).symbol << " " << r.lo << " .. " << r.hi);
      EXPECT_FALSE(r.lo < given && given < r.hi);
      if (!r.lo_bound) {
        EXPECT_TRUE(has_design(p, i, r.lo * (1 + 1e-9)));
        EXPECT_FALSE(has_design(p, i, r.lo * (1 - 1e-9)));
      }
      if (!r.hi_bound) {
        EXPECT_TRUE(has_design(p, i, r.hi * (1 - 1e-9)));
        EXPECT_FALSE(has_design(p, i, r.hi * (1 + 1e-9)));
      }
    }
  }
}

// The intervals a scan of 241 values could not see (0.1 % to 6.6 % wide) and a piece it invented
// below Te 0.0052°; the expected ends are an independent model's, to its seven digits.
TEST(Explain, RangesTheScanGotWrong) {
  struct Case {
    const char* name;
    Prescription p;
    std::size_t index;  // of the value whose range is checked
    double lo, hi;      // its one interval (angles in degrees)
    double tolerance;
  };
  const Case cases[] = {
      {"narrow Lm",
       {{{{kDM, 1.2615223910233806}, {kTHO, 43.849122096657247 * kDeg}, {kTHE, 39.804023611614056 * kDeg},
          {kDISTM, 0.24343965438844628}}},
        0.038755971592532884},
       3, 0.8303658, 0.8324316, 5e-8},
      {"Lm",
       {{{{kDM, 0.87265310557987186}, {kTHO, 23.990818394583982 * kDeg}, {kTHE, 18.169569709188103 * kDeg},
          {kDISTM, 0.11351234219599501}}},
        0},
       3, 0.9873987, 1.0246894, 5e-8},
      {"Te from above 0",
       {{{{kDM, 9.3344567754076913}, {kTHO, 15.477875787527344 * kDeg}, {kTHE, 31.583412629712736 * kDeg},
          {kDISTM, 0.15089394098784564}}},
        -0.0030012723986333617},
       2, 0.005245, 5.19595, 5e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(solve_any(c.p).empty());
    const NoDesign why = explain(c.p);
    ASSERT_EQ(why.feasible.size(), 4u);
    const FeasibleRange& range = why.feasible[c.index];
    ASSERT_EQ(range.intervals.size(), 1u);
    const Interval& r = range.intervals[0];
    ASSERT_FALSE(r.lo_bound);
    ASSERT_FALSE(r.hi_bound);
    const double unit = param_info(range.param).angle ? kDeg : 1;
    EXPECT_NEAR(r.lo / unit, c.lo, c.tolerance);
    EXPECT_NEAR(r.hi / unit, c.hi, c.tolerance * 10);
    expect_ends_hold(c.p, why);
  }
}

// The geometry is similar: scaled by 1e-300 or 1e300, a prescription without a design has the
// same angle ranges and its length ranges scaled.
TEST(Explain, RangesAtEveryScale) {
  const auto at = [](double s) {
    return Prescription{{{{kDM, 1 * s}, {kF, 0.5 * s}, {kDS, 0.38 * s}, {kTHE, 20 * kDeg}}}, 0};
  };
  const NoDesign unit = explain(at(1));
  for (const double s : {1e-300, 1e300}) {
    SCOPED_TRACE(s);
    const NoDesign scaled = explain(at(s));
    EXPECT_EQ(scaled.first_failure, unit.first_failure);
    for (std::size_t i = 0; i < 4; ++i) {
      const double factor = param_info(unit.feasible[i].param).angle ? 1 : s;
      ASSERT_EQ(scaled.feasible[i].intervals.size(), unit.feasible[i].intervals.size());
      for (std::size_t k = 0; k < unit.feasible[i].intervals.size(); ++k) {
        const Interval& a = unit.feasible[i].intervals[k];
        const Interval& b = scaled.feasible[i].intervals[k];
        EXPECT_EQ(b.lo_bound, a.lo_bound);
        EXPECT_EQ(b.hi_bound, a.hi_bound);
        if (!a.lo_bound) {
          EXPECT_NEAR(b.lo / factor, a.lo, 1e-12 * a.lo);
        }
        if (!a.hi_bound) {
          EXPECT_NEAR(b.hi / factor, a.hi, 1e-12 * a.hi);
        }
      }
    }
  }
}

// An end at a domain bound is open: Ds of Dm 1, F 0.5, Te 20° reaches down to 0 (where THS
// reaches To), and F of Dm 4.48, Ds 0.99, Lm 0.39 up to infinity.
TEST(Explain, AnEndAtTheDomainsBoundIsOpen) {
  const Prescription p{{{{kDM, 1}, {kF, 0.5}, {kDS, 0.38}, {kTHE, 20 * kDeg}}}, 0};
  const NoDesign why = explain(p);
  ASSERT_EQ(why.feasible[2].intervals.size(), 1u);
  EXPECT_TRUE(why.feasible[2].intervals[0].lo_bound);
  EXPECT_EQ(why.feasible[2].intervals[0].lo, 0);
  EXPECT_FALSE(why.feasible[2].intervals[0].hi_bound);
  const Prescription q{
      {{{kDM, 4.4827703167084749}, {kF, 0.40806354960344465}, {kDS, 0.98875057367573105}, {kDISTM, 0.39089663274720621}}},
      0};
  const NoDesign up = explain(q);
  ASSERT_EQ(up.feasible[1].intervals.size(), 1u);
  EXPECT_TRUE(up.feasible[1].intervals[0].hi_bound);
  EXPECT_EQ(up.feasible[1].intervals[0].hi, std::numeric_limits<double>::infinity());
  expect_ends_hold(p, why);
  expect_ends_hold(q, up);
}

// A prescribed value that fails on its own is the root cause, in the order of Physical: F before
// Dm, a length before Lm; a Te of 90° or more is said as such.
TEST(Explain, TheRootCauseIsNamedFirst) {
  struct Case {
    Prescription p;
    Physical first;
    const char* why;
  };
  const Case cases[] = {
      {{{{{kDM, -1}, {kF, -1}, {kTHO, 45 * kDeg}, {kTHE, 15 * kDeg}}}, 0}, Physical::kFPositive, "F > 0 fails"},
      {{{{{kDM, -1}, {kF, 1}, {kTHO, 45 * kDeg}, {kDISTM, -1}}}, 0}, Physical::kDmPositive, "Dm > 0 fails"},
      {{{{{kDM, 1}, {kF, 1}, {kTHO, 45 * kDeg}, {kTHE, 95 * kDeg}}}, 0}, Physical::kTeBelowThs,
       "Te < 90 deg fails: THS lies below 90 deg in every design, and Te below THS"},
      {{{{{kDM, 1}, {kF, 1}, {kTHO, 180 * kDeg}, {kTHE, 15 * kDeg}}}, 0}, Physical::kSumBelow180,
       "To + THS < 180 deg fails"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const NoDesign why = explain(c.p);
    EXPECT_EQ(why.first_failure, c.first);
    EXPECT_EQ(why.why, c.why);
  }
}

// The corner THS → 90°, To → 90°: there the range ends at the curve's limit, extrapolated, which
// holds to about 1e-6 (complete/solve_any.h): F 0.7026, Te 27.07°, Lm 0.427 have designs for Ds
// up to some 0.99966, the last of them at THS 89.9998°.
TEST(Explain, AnEndAtTheCornerOfTheDomain) {
  // Lm of F 3.181, Ds 1.505, Te 6.947° reaches up to the corner, some 0.18586, and no further:
  // the last samples of the curve there, a nearly double root off by rounding, are no designs.
  {
    const Prescription p{{{{kF, 3.1810694010118947}, {kDS, 1.5050533924799649}, {kTHE, 6.9467529179186016 * kDeg},
                           {kDISTM, 0.60045188260915916}}},
                         0};
    const NoDesign why = explain(p);
    ASSERT_EQ(why.feasible[3].intervals.size(), 1u);
    const Interval& lm = why.feasible[3].intervals[0];
    EXPECT_TRUE(lm.lo_bound);
    EXPECT_NEAR(lm.hi, 0.18586, 1e-5);
    EXPECT_TRUE(has_design(p, 3, 0.18));
    EXPECT_FALSE(has_design(p, 3, 0.3));
  }
  const Prescription p{
      {{{kF, 0.70259455795623471}, {kDS, 4.4588514434538773}, {kTHE, 27.065592713576553 * kDeg}, {kDISTM, 0.42698470928577381}}},
      0};
  const NoDesign why = explain(p);
  ASSERT_EQ(why.feasible[1].intervals.size(), 1u);
  const double hi = why.feasible[1].intervals[0].hi;
  EXPECT_NEAR(hi, 0.99966, 2e-5);
  EXPECT_TRUE(has_design(p, 1, hi * (1 - 1e-6)));
  EXPECT_FALSE(has_design(p, 1, hi * (1 + 1e-6)));
  const std::vector<DoubleDesign> last = [&] {
    Prescription q = p;
    q.given[1].value = hi * (1 - 1e-5);
    return solve_any(q);
  }();
  ASSERT_FALSE(last.empty());
  EXPECT_GT(last[0].THS / kDeg, 89.99);
  EXPECT_GT(last[0].THO / kDeg, 89.99);
}

}  // namespace
}  // namespace ombrelta

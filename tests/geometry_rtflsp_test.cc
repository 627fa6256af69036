// The false-position root finder and the quadratic solver, on residuals and equations whose roots
// are known in closed form.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/quadr.h"
#include "geometry/rtflsp.h"
#include "tests/geometry_test_support.h"

namespace ombrelta {
namespace {

using test_support::dbl;
using test_support::PauseLog;

// Every trial value the residuals below were called with, in call order.
std::vector<float> trials;

// A residual of the free angle alone that records where it was evaluated.
template <double (*f)(double)>
float recorded(const XV& xv) {
  trials.push_back(xv[0]);
  return static_cast<float>(f(dbl(xv[0])));
}

double minus_one(double x) { return x - 1.0; }
double minus_half(double x) { return x - 0.5; }
double minus_two(double x) { return x - 2.0; }
double minus_three(double x) { return x - 3.0; }
double square_minus_two(double x) { return x * x - 2.0; }
double tenth_power_minus_one(double x) { return std::pow(x, 10) - 1.0; }
double undefined_above_one(double x) {
  return x > 1.0 ? std::numeric_limits<double>::quiet_NaN() : x - 1.0;
}

struct Search {
  float result;
  XV xv;
  std::vector<float> trials;
  std::vector<std::string> pauses;
};

Search search(Residual func, float x1, float x2) {
  trials.clear();
  PauseLog log;
  XV xv{-99.0f, 0.25f, 0.5f, 0.75f};
  const float result = rtflsp(func, xv, 1, x1, x2, XACC, log.pause());
  return Search{result, xv, trials, log.shown()};
}

const std::vector<std::string> kNoPause;

TEST(Rtflsp, AccuracyIsTenMicroradians) {
  EXPECT_EQ(XACC, 1.0e-5f);
  EXPECT_EQ(kMaxEstimates, 30);
}

struct EndCase {
  Residual func;
  float x1, x2, root;
};
const EndCase kZeroAtAnEnd[] = {
    {recorded<minus_one>, 1.0f, 3.0f, 1.0f},
    {recorded<minus_one>, 3.0f, 1.0f, 1.0f},  // the zero end given second
    {recorded<minus_three>, 1.0f, 3.0f, 3.0f},
};

TEST(Rtflsp, ZeroResidualAtAnEndIsFoundWithoutPause) {
  for (const auto& c : kZeroAtAnEnd) {
    SCOPED_TRACE(::testing::Message() << c.x1 << " to " << c.x2);
    const Search s = search(c.func, c.x1, c.x2);
    EXPECT_EQ(s.pauses, kNoPause);  // a product of exactly zero is no missing sign change
    EXPECT_EQ(s.result, c.root);
    EXPECT_EQ(s.xv[0], c.root);
    EXPECT_EQ(s.trials.size(), 3u);  // the two ends and one estimate
  }
}

TEST(Rtflsp, ExactZeroEstimateIsReturnedAtOnce) {
  // The chord of x − 0.5 on [0, 2] crosses zero at 0.5 itself. The end replaced moves 1.5,
  // far more than XACC, and the search still ends there.
  const Search s = search(recorded<minus_half>, 0.0f, 2.0f);
  EXPECT_EQ(s.result, 0.5f);
  EXPECT_EQ(s.trials, (std::vector<float>{0.0f, 2.0f, 0.5f}));
  EXPECT_EQ(s.pauses, kNoPause);
}

TEST(Rtflsp, StopsWhenTheEndJustMovedStepsLessThanXacc) {
  // x² − 2 is convex, so every chord on [1, 2] crosses below √2: each estimate replaces the low
  // end and the high end stays at 2. The step of the low end is then the difference of two
  // successive estimates; the search ends on the first step below XACC, not when the interval,
  // which stays wider than 0.58, closes.
  const Search s = search(recorded<square_minus_two>, 1.0f, 2.0f);
  EXPECT_EQ(s.pauses, kNoPause);
  ASSERT_GE(s.trials.size(), 4u);
  float previous_low = 1.0f;
  for (std::size_t k = 2; k < s.trials.size(); ++k) {
    const float step = previous_low - s.trials[k];
    EXPECT_LT(dbl(s.trials[k]), std::sqrt(2.0));
    if (k + 1 < s.trials.size()) {
      EXPECT_GE(std::fabs(step), XACC) << "estimate " << k - 1;
    } else {
      EXPECT_LT(std::fabs(step), XACC);
    }
    previous_low = s.trials[k];
  }
  EXPECT_EQ(s.result, s.trials.back());
  // The fixed end makes the convergence linear with ratio about 1 − 2√2·(2 − √2)/2 ≈ 0.17, so
  // the root lies within about a fifth of the last step beyond the estimate.
  EXPECT_NEAR(s.result, std::sqrt(2.0), 0.3 * dbl(XACC));
}

TEST(Rtflsp, EitherOrderOfTheEndsGivesTheSameSearch) {
  // The interval is oriented by the sign of the residual, so the order of the ends changes only
  // which of them is evaluated first.
  const Search up = search(recorded<square_minus_two>, 1.0f, 2.0f);
  const Search down = search(recorded<square_minus_two>, 2.0f, 1.0f);
  EXPECT_EQ(up.result, down.result);
  ASSERT_EQ(up.trials.size(), down.trials.size());
  for (std::size_t k = 2; k < up.trials.size(); ++k) EXPECT_EQ(up.trials[k], down.trials[k]);
}

struct UnbracketedCase {
  Residual func;
  float x1, x2;
  double root, tolerance;
};
const UnbracketedCase kUnbracketed[] = {
    {recorded<minus_two>, 3.0f, 4.0f, 2.0, 0.0},  // the first chord extrapolates onto the root
    {recorded<minus_two>, 4.0f, 3.0f, 2.0, 0.0},
    {recorded<square_minus_two>, 2.0f, 3.0f, std::sqrt(2.0), XACC},  // ends by the step test
};

TEST(Rtflsp, MissingSignChangePausesAndTheSearchGoesOn) {
  for (const auto& c : kUnbracketed) {
    SCOPED_TRACE(::testing::Message() << c.x1 << " to " << c.x2);
    const Search s = search(c.func, c.x1, c.x2);
    EXPECT_EQ(s.pauses, (std::vector<std::string>{std::string(kNotBracketed)}));
    EXPECT_NEAR(s.result, c.root, c.tolerance);
    EXPECT_LT(s.trials.size(), 32u);
  }
}

TEST(Rtflsp, ThirtyEstimatesPauseAndReturnTheThirtieth) {
  // x¹⁰ − 1 on [0, 2]: the high end's residual is 1023 times the low end's, so each chord moves
  // the low end by only about 2/1024 and thirty estimates get nowhere near the root at 1.
  const Search s = search(recorded<tenth_power_minus_one>, 0.0f, 2.0f);
  EXPECT_EQ(s.pauses, (std::vector<std::string>{std::string(kTooManyIterations)}));
  ASSERT_EQ(s.trials.size(), 32u);  // two ends and thirty estimates
  EXPECT_EQ(s.result, s.trials.back());
  EXPECT_EQ(s.xv[0], s.result);
  EXPECT_LT(s.result, 0.1f);
}

TEST(Rtflsp, NotANumberResidualCountsAsNonNegative) {
  // A NaN at the high end makes a NaN product, which is no sign agreement: no first pause. Every
  // estimate is then NaN, each replaces the high end, no step passes the accuracy test, and the
  // search ends on the estimate limit with a NaN.
  const Search s = search(recorded<undefined_above_one>, 0.0f, 2.0f);
  EXPECT_EQ(s.pauses, (std::vector<std::string>{std::string(kTooManyIterations)}));
  EXPECT_EQ(s.trials.size(), 32u);
  EXPECT_TRUE(std::isnan(s.result));
}

float third_element_minus_two(const XV& xv) { return static_cast<float>(dbl(xv[2]) - 2.0); }

TEST(Rtflsp, VariesOnlyElementN) {
  PauseLog log;
  XV xv{0.25f, 0.5f, -7.0f, 0.75f};
  const float root = rtflsp(third_element_minus_two, xv, 3, 1.0f, 5.0f, XACC, log.pause());
  EXPECT_EQ(root, 2.0f);
  EXPECT_EQ(xv, (XV{0.25f, 0.5f, 2.0f, 0.75f}));
  EXPECT_EQ(log.shown(), kNoPause);
}

struct QuadrCase {
  std::array<float, 3> coef;  // ascending powers
  int iflag;
  Complex32 larger, smaller;
};
const QuadrCase kQuadrCases[] = {
    {{2, -3, 1}, 0, {2, 0}, {1, 0}},   // (x − 1)(x − 2)
    {{5, -2, 1}, 1, {1, 2}, {1, -2}},  // (x − 1)² + 4
    {{2, 3, 1}, 0, {-2, 0}, {-1, 0}},  // positive linear coefficient: the sign flips with it
    {{4, 0, 1}, 1, {0, -2}, {0, 2}},   // x² + 4: a zero linear coefficient counts as positive
    // x² − 10⁴·x + 1: the roots multiply to 1, so the small one is 10⁻⁴ to float accuracy, though
    // 10⁴ minus the root of the discriminant cancels to nothing in float.
    {{1, -10000, 1}, 0, {10000, 0}, {1.0e-4f, 0}},
};

TEST(Quadr, BothRootsLargerFirst) {
  for (const auto& c : kQuadrCases) {
    SCOPED_TRACE(::testing::Message() << c.coef[2] << "x² + " << c.coef[1] << "x + " << c.coef[0]);
    std::array<Complex32, 2> roots{};
    int iflag = -1;
    quadr(c.coef, roots, iflag);
    EXPECT_EQ(iflag, c.iflag);
    EXPECT_FLOAT_EQ(roots[0].re, c.larger.re);
    EXPECT_FLOAT_EQ(roots[0].im, c.larger.im);
    EXPECT_FLOAT_EQ(roots[1].re, c.smaller.re);
    EXPECT_FLOAT_EQ(roots[1].im, c.smaller.im);
  }
}

TEST(Quadr, LinearEquationKeepsItsRootSecond) {
  // 3x + 6 = 0: the second root is −2; the first divides by the zero leading coefficient.
  std::array<Complex32, 2> roots{};
  int iflag = -1;
  quadr({6, 3, 0}, roots, iflag);
  EXPECT_EQ(iflag, 0);
  EXPECT_FLOAT_EQ(roots[1].re, -2.0f);
  EXPECT_FLOAT_EQ(roots[1].im, 0.0f);
  EXPECT_FALSE(std::isfinite(roots[0].re));
}

}  // namespace
}  // namespace ombrelta

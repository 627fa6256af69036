// Every root of a polynomial in an interval (complete/polynomial.h): clustered roots, roots at the
// interval's ends, a double root, roots outside it, none at all. Each polynomial is built from
// the roots it must give back, so the expected values are those roots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "complete/polynomial.h"

namespace ombrelta {
namespace {

// The monic polynomial with these roots: the product of (x − r).
Poly with_roots(const std::vector<double>& roots) {
  Poly p = constant(1);
  for (const double r : roots) p = p * linear(-r, 1);
  return p;
}

// The two isolators, by the derivatives' roots and by the Bernstein coefficients' signs: each
// must give every root.
using Isolator = RootList (*)(const Poly&, double, double);
constexpr struct {
  const char* name;
  Isolator roots;
} kIsolators[] = {{"roots_in", roots_in}, {"roots_by_signs", roots_by_signs}};

std::vector<double> found(Isolator isolate, const Poly& p, double lo, double hi) {
  const RootList r = isolate(p, lo, hi);
  return {r.x.begin(), r.x.begin() + r.n};
}

struct RootCase {
  const char* name;
  std::vector<double> roots;  // of the polynomial
  double lo, hi;
  std::vector<double> want;  // in [lo, hi], ascending
  bool double_root;          // a double root is fixed to about the square root of rounding
};

// How far rounding of the coefficients (a few ulp of the largest term) moves a simple root r:
// that much over the slope |P'(r)|, the root's condition.
double conditioned(const Poly& p, double r) {
  return 16 * std::numeric_limits<double>::epsilon() * term_size(p, r) / std::fabs(eval(derivative(p), r));
}

TEST(Polynomial, EveryRootInTheInterval) {
  const RootCase cases[] = {
      {"three roots 1e-4 apart", {0.5, 0.5001, 0.5002}, 0, 1, {0.5, 0.5001, 0.5002}, false},
      {"nine roots, degree 9", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, 0, 1,
       {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, false},
      {"roots at both ends, P exactly 0 there", {0, 0.25, 1}, 0, 1, {0, 0.25, 1}, false},
      {"a root just inside each end", {1e-9, 0.5, 1 - 1e-9}, 0, 1, {1e-9, 0.5, 1 - 1e-9}, false},
      {"roots outside the interval are left out", {-0.5, 0.25, 1.5, 3}, 0, 1, {0.25}, false},
      {"a double root is given once", {0.4, 0.4, 0.7}, 0, 1, {0.4, 0.7}, true},
      {"a linear polynomial", {0.625}, 0, 1, {0.625}, false},
      // A negative interval with an end off zero, as the compensated tilt's.
      {"degree 11 on [-1, -0.3]", {-0.95, -0.9, -0.7, -0.69, -0.5, -0.4, -0.31, -0.2, 0.1, 0.5, 2}, -1, -0.3,
       {-0.95, -0.9, -0.7, -0.69, -0.5, -0.4, -0.31}, false},
      {"a pair 1e-7 apart among others", {-0.6, -0.3, -0.3 + 1e-7, -0.1}, -1, 0, {-0.6, -0.3, -0.3 + 1e-7, -0.1}, false},
  };
  for (const auto& isolator : kIsolators) {
    for (const RootCase& c : cases) {
      SCOPED_TRACE(std::string(isolator.name) + ": " + c.name);
      const Poly p = with_roots(c.roots);
      const std::vector<double> got = found(isolator.roots, p, c.lo, c.hi);
      ASSERT_EQ(got.size(), c.want.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        const double tolerance = c.double_root && i == 0 ? 1e-7 : conditioned(p, c.want[i]);
        EXPECT_NEAR(got[i], c.want[i], tolerance) << i;
      }
    }
  }
}

TEST(Polynomial, NoRealRootAndTheZeroPolynomial) {
  for (const auto& isolator : kIsolators) {
    SCOPED_TRACE(isolator.name);
    EXPECT_EQ(isolator.roots(quadratic(1, 0, 1), -10, 10).n, 0);  // x² + 1
    EXPECT_EQ(isolator.roots(constant(2), 0, 1).n, 0);
    EXPECT_EQ(isolator.roots(Poly{}, 0, 1).n, 0);
    // Leading coefficients that are exactly zero do not count: 0·x³ + 0·x² + (x − 0.5).
    Poly p = linear(-0.5, 1);
    p.deg = 3;
    ASSERT_EQ(isolator.roots(p, 0, 1).n, 1);
    EXPECT_EQ(isolator.roots(p, 0, 1).x[0], 0.5);
    // Near-misses of a root, each a millionth off the axis: none.
    EXPECT_EQ(isolator.roots(with_roots({0.3, 0.3}) + constant(1e-6), 0, 1).n, 0);
  }
}

// The arithmetic the eliminations are written in, against values worked by hand.
TEST(Polynomial, Arithmetic) {
  const Poly p = quadratic(1, 2, 3) * linear(-1, 1);  // (1 + 2x + 3x²)(x − 1) = −1 − x − x² + 3x³
  ASSERT_EQ(p.deg, 3);
  EXPECT_EQ(p.c[0], -1);
  EXPECT_EQ(p.c[1], -1);
  EXPECT_EQ(p.c[2], -1);
  EXPECT_EQ(p.c[3], 3);
  EXPECT_EQ(eval(p, 2), -1 - 2 - 4 + 24);
  EXPECT_EQ(eval(derivative(p), 2), -1 - 4 + 36);  // −1 − 2x + 9x²
  EXPECT_EQ(term_size(p, -2), 1 + 2 + 4 + 24);
  EXPECT_EQ(eval(p - p, 0.3), 0);
  EXPECT_EQ(eval(2.0 * p + p, 2), 3 * 17);
}

}  // namespace
}  // namespace ombrelta

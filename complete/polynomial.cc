// Polynomials and their roots. Steps of roots_in:
//   1. the chain P, P', P'', ... down to a linear polynomial;
//   2. from the end of the chain up, each polynomial's roots from those of its derivative.
#include "complete/polynomial.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>
#include <tuple>

namespace ombrelta {

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

}  // namespace

Poly constant(double v) {
  Poly p;
  p.c[0] = v;
  return p;
}

Poly linear(double a, double b) {
  Poly p;
  p.c[0] = a;
  p.c[1] = b;
  p.deg = 1;
  return p;
}

Poly quadratic(double a, double b, double c) {
  Poly p;
  p.c[0] = a;
  p.c[1] = b;
  p.c[2] = c;
  p.deg = 2;
  return p;
}

Poly operator+(Poly a, const Poly& b) {
  a.deg = std::max(a.deg, b.deg);
  for (int i = 0; i <= b.deg; ++i) a.c[static_cast<std::size_t>(i)] += b.c[static_cast<std::size_t>(i)];
  return a;
}

Poly operator*(double s, Poly a) {
  for (int i = 0; i <= a.deg; ++i) a.c[static_cast<std::size_t>(i)] *= s;
  return a;
}

Poly operator-(const Poly& a, const Poly& b) { return a + (-1.0) * b; }

Poly operator*(const Poly& a, const Poly& b) {
  Poly p;
  p.deg = a.deg + b.deg;
  assert(p.deg < static_cast<int>(p.c.size()));
  for (int i = 0; i <= a.deg; ++i) {
    for (int j = 0; j <= b.deg; ++j) {
      const auto ai = static_cast<std::size_t>(i);
      const auto bj = static_cast<std::size_t>(j);
      p.c[ai + bj] += a.c[ai] * b.c[bj];
    }
  }
  return p;
}

Poly trimmed(Poly p) {
  while (p.deg > 0 && p.c[static_cast<std::size_t>(p.deg)] == 0) --p.deg;
  return p;
}

Poly derivative(const Poly& p) {
  Poly d;
  d.deg = std::max(0, p.deg - 1);
  for (int i = 1; i <= p.deg; ++i) d.c[static_cast<std::size_t>(i - 1)] = i * p.c[static_cast<std::size_t>(i)];
  return d;
}

double eval(const Poly& p, double x) {
  double v = p.c[static_cast<std::size_t>(p.deg)];
  for (int i = p.deg - 1; i >= 0; --i) v = v * x + p.c[static_cast<std::size_t>(i)];
  return v;
}

double term_size(const Poly& p, double x) {
  double v = std::fabs(p.c[static_cast<std::size_t>(p.deg)]);
  for (int i = p.deg - 1; i >= 0; --i) v = v * std::fabs(x) + std::fabs(p.c[static_cast<std::size_t>(i)]);
  return v;
}

void RootList::add(double v) {
  if (n == 0 || x[static_cast<std::size_t>(n - 1)] != v) x[static_cast<std::size_t>(n++)] = v;
}

namespace {

// Step 2. The roots of P' in [lo, hi], found by the same routine, cut the interval into pieces on each of
// which P is monotonic (between two consecutive zeros of P' its sign does not change). So each
// piece holds at most one root of P, and holds one exactly when P differs in sign at its ends or
// vanishes at one. A root of P' at which P is zero to rounding, with P of one sign on both
// neighbouring pieces, is a double root (the two roots of a close pair have merged). The chain of
// derivatives ends at a linear polynomial.

// The root in [a, b], where P(a) has the sign of fa and P(b) the other: Newton steps, each
// replaced by the bisection of the bracket when it would leave it, the bracket shrinking with
// every evaluation. Ends when P is exactly zero, when a step moves x by less than 2 ulp, or when
// the bracket holds no double between its ends.
double refine(const Poly& p, const Poly& dp, double a, double b, double fa) {
  double x = 0.5 * (a + b);
  for (int k = 0; k < 200; ++k) {
    const double fx = eval(p, x);
    if (fx == 0) return x;
    ((fx < 0) == (fa < 0) ? a : b) = x;
    const double dfx = eval(dp, x);
    double next = x - fx / dfx;
    if (!(next > a && next < b)) next = 0.5 * (a + b);
    if (next == a || next == b) return x;
    if (std::fabs(next - x) <= 2 * kEps * std::fabs(x)) return next;
    x = next;
  }
  return x;
}

// The roots of P (trimmed) in [lo, hi], given those of its derivative dp there: one piece after
// another, as above.
RootList roots_from_critical(const Poly& p, const Poly& dp, const RootList& crit, double lo, double hi) {
  RootList r;
  // The ends of the pieces and P there.
  std::array<double, kMaxDegree + 2> ends{};
  std::array<double, kMaxDegree + 2> values{};
  int m = 0;
  ends[0] = lo;
  for (int i = 0; i < crit.n; ++i) {
    if (crit.x[static_cast<std::size_t>(i)] > lo && crit.x[static_cast<std::size_t>(i)] < hi) {
      ends[static_cast<std::size_t>(++m)] = crit.x[static_cast<std::size_t>(i)];
    }
  }
  ends[static_cast<std::size_t>(++m)] = hi;
  for (int i = 0; i <= m; ++i) values[static_cast<std::size_t>(i)] = eval(p, ends[static_cast<std::size_t>(i)]);
  for (int i = 0; i <= m; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const double e = ends[at];
    const double v = values[at];
    if (v == 0) {
      r.add(e);
    } else if (i > 0 && i < m && std::fabs(v) <= 8 * kEps * term_size(p, e)) {
      // A critical point where P vanishes to rounding, not crossed on either side: a double root.
      const double left = values[at - 1];
      const double right = values[at + 1];
      if ((left < 0) == (v < 0) && (right < 0) == (v < 0) && left != 0 && right != 0) r.add(e);
    }
    if (i < m) {
      const double next = values[at + 1];
      if (v != 0 && next != 0 && (v < 0) != (next < 0)) r.add(refine(p, dp, e, ends[at + 1], v));
    }
  }
  return r;
}

}  // namespace

// Step 1. The chain P, P', P'', ... (each trimmed) down to the first of degree 1 or 0, then its roots from
// that end up: a constant has none, a linear polynomial its one, and each polynomial of the chain
// its own from those of the one after it. A polynomial of degree n has a chain of at most n + 1.
RootList roots_in(const Poly& p_in, double lo, double hi) {
  std::array<Poly, std::tuple_size_v<decltype(Poly::c)>> chain{};
  std::size_t last = 0;
  chain[0] = trimmed(p_in);
  while (chain[last].deg > 1) {
    chain[last + 1] = trimmed(derivative(chain[last]));
    ++last;
  }
  RootList r;
  if (chain[last].deg == 1) {
    const double x = -chain[last].c[0] / chain[last].c[1];
    if (x >= lo && x <= hi) r.add(x);
  }
  for (std::size_t k = last; k-- > 0;) r = roots_from_critical(chain[k], derivative(chain[k]), r, lo, hi);
  return r;
}

}  // namespace ombrelta

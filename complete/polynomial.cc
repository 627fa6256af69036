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
// The first step is from `start`, in (a, b).
double refine_from(const Poly& p, const Poly& dp, double a, double b, double fa, double start) {
  double x = start;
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

double refine(const Poly& p, const Poly& dp, double a, double b, double fa) {
  return refine_from(p, dp, a, b, fa, 0.5 * (a + b));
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

// The roots by Descartes' rule in the Bernstein basis (polynomial.h). Steps:
//   1. P(lo + w·s), w = hi − lo, by a Taylor shift (repeated synthetic division by x − lo gives the
//      coefficients of P about lo) and the scaling of the i-th by w^i;
//   2. its Bernstein coefficients on [0, 1], b_i = Σ_{j ≤ i} C(i, j)/C(n, j)·q_j (x^j =
//      Σ_{i ≥ j} C(i, j)/C(n, j)·B_i);
//   3. the pieces, left first: a piece with no sign change is dropped, one with one change is
//      refined, one with more is halved by de Casteljau's averages.
RootList roots_by_signs(const Poly& p_in, double lo, double hi) {
  constexpr int kMaxDepth = 12;
  using Coefficients = std::array<double, kMaxDegree + 1>;
  const Poly p = trimmed(p_in);
  const int n = p.deg;
  RootList r;
  if (n == 0) return r;
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  // Step 1.
  Coefficients q = p.c;
  for (int k = 0; k < n; ++k) {
    for (int i = n - 1; i >= k; --i) q[at(i)] += lo * q[at(i + 1)];
  }
  const double w = hi - lo;
  double power = 1;
  for (int i = 0; i <= n; ++i) {
    q[at(i)] *= power;
    power *= w;
  }
  // Step 2. C(i, j)/C(n, j) built up along j: C(i, j + 1)/C(n, j + 1) = C(i, j)/C(n, j)·(i − j)/(n − j).
  Coefficients b{};
  for (int i = 0; i <= n; ++i) {
    double ratio = 1;
    double sum = 0;
    for (int j = 0; j <= i; ++j) {
      sum += ratio * q[at(j)];
      ratio *= static_cast<double>(i - j) / (n - j);
    }
    b[at(i)] = sum;
  }
  // Step 3.
  struct Piece {
    Coefficients b;
    double u, v;  // the piece [u, v] of [0, 1]
    int depth;
  };
  // Each halving takes one piece off and puts two on, so the stack holds at most a piece a level.
  std::array<Piece, kMaxDepth + 2> stack;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled before use
  int top = 0;
  stack[0] = Piece{b, 0, 1, 0};
  const auto x_of = [&](double s) { return s == 1 ? hi : lo + w * s; };
  const Poly dp = derivative(p);
  while (top >= 0) {
    const Piece piece = stack[at(top--)];
    // P exactly zero at the piece's left end (lo, or where a halving fell on a root); the roots
    // inside come after it, the pieces being taken left first.
    if (piece.b[0] == 0) r.add(x_of(piece.u));
    int changes = 0;
    int last = -1;
    double crossing = 0.5;  // where the control polygon (i/n, b_i) crosses zero, at its last change
    for (int i = 0; i <= n; ++i) {
      const double c = piece.b[at(i)];
      if (c == 0) continue;
      if (last >= 0 && (c < 0) != (piece.b[at(last)] < 0)) {
        ++changes;
        const double bl = piece.b[at(last)];
        crossing = (last + (i - last) * bl / (bl - c)) / n;
      }
      last = i;
    }
    const double a = x_of(piece.u);
    const double e = x_of(piece.v);
    if (changes == 1 && piece.b[0] != 0 && piece.b[at(n)] != 0) {
      // One root, started from the control polygon's crossing (near it for a small piece).
      const double fa = eval(p, a);
      const double start = std::clamp(a + (e - a) * crossing, a, e);
      const double sign = fa != 0 && (fa < 0) != (piece.b[at(n)] < 0) ? fa : piece.b[0];
      r.add(start > a && start < e ? refine_from(p, dp, a, e, sign, start) : refine(p, dp, a, e, sign));
    } else if (changes >= 1 && piece.depth >= kMaxDepth) {
      // A cluster of roots or a double root: where the coefficients shrink towards their
      // rounding, Descartes' count could lose a pair; the derivatives' roots cannot.
      const RootList cluster = roots_in(p, a, e);
      for (int i = 0; i < cluster.n; ++i) r.add(cluster.x[at(i)]);
    } else if (changes >= 1) {
      // de Casteljau at s = 1/2: the left half's coefficients are the first of each row of
      // averages, the right half's the last, in reverse.
      Piece left{{}, piece.u, 0.5 * (piece.u + piece.v), piece.depth + 1};
      Piece right{{}, left.v, piece.v, piece.depth + 1};
      Coefficients row = piece.b;
      for (int k = 0; k <= n; ++k) {
        left.b[at(k)] = row[0];
        right.b[at(n - k)] = row[at(n - k)];
        for (int i = 0; i < n - k; ++i) row[at(i)] = 0.5 * (row[at(i)] + row[at(i + 1)]);
      }
      stack[at(++top)] = right;
      stack[at(++top)] = left;
    }
  }
  if (b[at(n)] == 0) r.add(hi);
  return r;
}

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

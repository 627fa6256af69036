// The complete solver. Steps:
//   1. the relations in half-angle form, R1 to R3 (derived below);
//   2. for each of the fourteen sets, the polynomial P(x) whose roots hold every solution;
//   3. every root of P in [0, 1], by Rolle's theorem and safeguarded Newton;
//   4. each root closed into a design, checked against the prescription and the physical domain;
//   5. the explanation of a prescription that gives none.
#include "complete/solve_any.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>

namespace ombrelta {

namespace {

using enum Param;

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------------------------
// Step 1. The relations in x = tan(THS/2) and T = tan(THO/2).
//
// The half-angle forms: sin THS = 2x/(1 + x²), cos THS = (1 − x²)/(1 + x²), cot THS = (1 − x²)/(2x),
// and likewise for THO with T; 2/(1 + cos THO) = 1 + T²; and tan((THO − THS)/2) = (T − x)/(1 + T·x).
//
// R1, G1: Dm = 4·F·sin THS / (cos THS + cos THO). The denominator is
//   cos THS + cos THO = [(1 − x²)(1 + T²) + (1 − T²)(1 + x²)] / ((1 + x²)(1 + T²))
//                     = 2·(1 − T²x²) / ((1 + x²)(1 + T²)),
// so Dm = 4·F·x·(1 + T²) / (1 − T²x²), that is
//   R1:  Dm·(1 − T²x²) = 4·F·x·(1 + T²).
//
// R2, the generalised G2 (geometry/forward.cc): Ds = 2·sin THS·(2·F·tan((THO − THS)/2) − h) /
// sin(THO + THS). Here
//   sin(THO + THS) = sin THO·cos THS + cos THO·sin THS
//                  = [2T(1 − x²) + 2x(1 − T²)] / ((1 + T²)(1 + x²)) = 2·(T + x)(1 − T·x) / ((1 + T²)(1 + x²)),
// so 2·sin THS / sin(THO + THS) = 2·x·(1 + T²) / ((T + x)(1 − T·x)). The first term then is
//   2·x·(1 + T²)·2·F·(T − x) / ((T + x)(1 − T·x)(1 + T·x)) = Dm·(T − x)/(T + x)
// by R1 (4·F·x·(1 + T²) = Dm·(1 − T·x)(1 + T·x)). So Ds = Dm·(T − x)/(T + x) − h·2·x·(1 + T²) /
// ((T + x)(1 − T·x)), that is
//   R2:  Ds·(T + x)(1 − T·x) = Dm·(T − x)(1 − T·x) − 2·h·x·(1 + T²).
// With h = 0 this is Ds/Dm = (T − x)/(T + x): the subreflector's and the aperture's diameters are
// in the ratio of those sums of half-angle tangents.
//
// R3, G4 with G5. The subreflector edges stand r1 = Ds/(2·sin THS) from F1 and r2 = Ds/(2·sin THE)
// from F2, on the two sides of the triangle F1 F2 edge whose third side is 2·C along the SR axis;
// projecting both onto that axis, 2·C = r1·cos THS + r2·cos THE, that is
//   C = Ds·(cot THS + cot THE)/4 = Ds·(1 − x² + 2·x·E)/(8·x),   E = cot THE
// (the same C as G4 with the EINV of G3, in a form without it). G5, Lm = 2·F/(1 + cos THO) − 2·C:
//   R3:  4·x·Lm = 4·x·F·(1 + T²) − Ds·W,   W = 1 − x² + 2·x·E.
//
// The physical domain in these terms: 0 < x < 1 (0 < THS < 90°), x < T < 1/x (THS < THO and
// THO + THS < 180°, as tan(THO/2) < tan(90° − THS/2) = 1/x), and E > cot THS (Te < THS).

// A polynomial of degree up to 15: c[i] is the coefficient of x^i.
struct Poly {
  std::array<double, 16> c{};
  int deg = 0;
};

Poly constant(double v) {
  Poly p;
  p.c[0] = v;
  return p;
}

// a + b·x.
Poly linear(double a, double b) {
  Poly p;
  p.c[0] = a;
  p.c[1] = b;
  p.deg = 1;
  return p;
}

// a + b·x + c·x².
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

// The degree without leading coefficients that are exactly zero.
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

// The value and the largest term's size: |P(x)| below a few ulp of the terms is zero to rounding.
double term_size(const Poly& p, double x) {
  double v = std::fabs(p.c[static_cast<std::size_t>(p.deg)]);
  for (int i = p.deg - 1; i >= 0; --i) v = v * std::fabs(x) + std::fabs(p.c[static_cast<std::size_t>(i)]);
  return v;
}

// ---------------------------------------------------------------------------------------------
// Step 3. Every root of P in [lo, hi].
//
// The roots of P' in [lo, hi], found by the same routine, cut the interval into pieces on each of
// which P is monotonic (between two consecutive zeros of P' its sign does not change). So each
// piece holds at most one root of P, and holds one exactly when P differs in sign at its ends or
// vanishes at one. A root of P' at which P is zero to rounding, with P of one sign on both
// neighbouring pieces, is a double root (the two roots of a close pair have merged). The chain of
// derivatives ends at a linear polynomial.

struct RootList {
  std::array<double, 16> x{};
  int n = 0;
  void add(double v) {
    if (n == 0 || x[static_cast<std::size_t>(n - 1)] != v) x[static_cast<std::size_t>(n++)] = v;
  }
};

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
  std::array<double, 17> ends{};
  std::array<double, 17> values{};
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

// The chain P, P', P'', ... (each trimmed) down to the first of degree 1 or 0, then its roots from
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

// ---------------------------------------------------------------------------------------------
// Step 2. The polynomial of each set of four.

constexpr unsigned bit(Param p) { return 1u << static_cast<unsigned>(p); }

// The prescription by parameter: value and whether it is given.
struct Known {
  std::array<double, kParamCount> v{};
  unsigned mask = 0;
  double h = 0;
  bool has(Param p) const { return (mask & bit(p)) != 0; }
  double operator[](Param p) const { return v[static_cast<std::size_t>(p)]; }
};

constexpr unsigned kOverDetermined = bit(kDM) | bit(kF) | bit(kTHO) | bit(kDS);

// The prescribed values in half-angle form.
struct Inputs {
  double Dm, F, T, Ds, E, Lm, h;
};

Inputs inputs(const Known& k) {
  return {k[kDM], k[kF], std::tan(k[kTHO] / 2), k[kDS], 1 / std::tan(k[kTHE]), k[kDISTM], k.h};
}

// P(x) for the set `k.mask`; its roots in (0, 1) include the x of every solution. The sets fall in
// two kinds.
//
// Te or Lm, not both (eight sets): x and the one unknown among Dm F To Ds come from R1 and R2;
// the unknown one of Te and Lm then follows from R3 alone.
//   Dm F To:  R1 is a quadratic in x.
//   F To Ds:  Dm from R1 into R2 multiplied by (1 + T·x):
//             Ds·(T + x)(1 − T²x²) − 4·F·x·(1 + T²)(T − x) + 2·h·x·(1 + T²)(1 + T·x) = 0, a cubic.
//   Dm To Ds: R2 itself, a quadratic; F from R1.
//   Dm F Ds:  R1 gives u = T² = N/D, N = Dm − 4·F·x, D = x·D1, D1 = Dm·x + 4·F. R2 expanded in
//             T, with (T + x)(1 − T·x) = T·(1 − x²) + x·(1 − u) and (T − x)(1 − T·x) =
//             T·(1 + x²) − x·(1 + u), is linear in T: T·a = b with a = Dm·(1 + x²) − Ds·(1 − x²)
//             and b = x·(Ds·(1 − u) + (Dm + 2·h)(1 + u)) = x·B/D, B = Ds·(D − N) + (Dm + 2·h)(D + N).
//             T² = u becomes x²·B² = N·D·a², and divided by x: x·B² − N·D1·a² = 0 (degree 6).
//             Squaring admits T = −√u too; at those roots x·B/(D·a) is negative (step 4).
// Te and Lm both (six sets): R1, R2 and R3 fix x and two of Dm F To Ds.
//   To Ds:    F from R3 and Dm = (4·x·Lm + Ds·W)/(1 − T²x²) from R1, into R2·(1 + T·x):
//             Ds·(T + x)(1 − T²x²) − (4·x·Lm + Ds·W)(T − x) + 2·h·x·(1 + T²)(1 + T·x) = 0, a cubic.
//   F To:     Ds = 4·x·(F·(1 + T²) − Lm)/W from R3 into the F To Ds cubic, multiplied by W/(2·x):
//             2·(F·(1 + T²) − Lm)(T + x)(1 − T²x²) − 2·F·(1 + T²)(T − x)·W
//             + h·(1 + T²)(1 + T·x)·W = 0, a cubic.
//   Dm To:    F from R1 (4·x·F·(1 + T²) = Dm·(1 − T²x²)) and Ds from R2 into R3, multiplied by
//             (T + x)(1 − T·x): (4·x·Lm − Dm·(1 − T²x²))(T + x)(1 − T·x)
//             + (Dm·(T − x)(1 − T·x) − 2·h·x·(1 + T²))·W = 0, a quartic.
//   Dm F:     u = N/D from R1 as for Dm F Ds, and Ds = 4·x·M/(D·W), M = F·(D + N) − Lm·D, from R3.
//             Then a = Ā/(D·W), Ā = Dm·(1 + x²)·D·W − 4·x·M·(1 − x²), and
//             b = x·B̄/(D²·W), B̄ = 4·x·M·(D − N) + (Dm + 2·h)(D + N)·D·W, so T = x·B̄/(D·Ā) and
//             T² = u gives x·B̄² − N·D1·Ā² = 0 (degree 14).
//   F Ds:     R3 gives u = N/D with N = 4·x·(Lm − F) + Ds·W, D = 4·F·x; Dm from R1 into
//             R2·(1 + T·x), Ds·(T + x)(1 − u·x²) − 4·F·x·(1 + u)(T − x) + 2·h·x·(1 + u)(1 + T·x) = 0,
//             is linear in T: T·a' + b' = 0 with, multiplied by D,
//             a' = Ds·(D − N·x²) − 4·F·x·(D + N) + 2·h·x²·(D + N),
//             b' = x·(Ds·(D − N·x²) + 4·F·x·(D + N) + 2·h·(D + N)); T² = u gives D·b'² − N·a'² = 0
//             (degree 11).
//   Dm Ds:    R1 and R3 both give 4·x·F·(1 + u): Dm·(1 − u·x²) = 4·x·Lm + Ds·W, so
//             u = N/(Dm·x²), N = Dm − 4·x·Lm − Ds·W. R2 is T·a = x·((Dm + 2·h + Ds) +
//             u·(Dm + 2·h − Ds)) = G/(Dm·x), G = (Dm + 2·h + Ds)·Dm·x² + (Dm + 2·h − Ds)·N, so
//             T = G/(Dm·x·a), and T² = u gives G² − Dm·N·a² = 0 (degree 6).
Poly polynomial(const Known& k, const Inputs& in) {
  const double Dm = in.Dm;
  const double F = in.F;
  const double T = in.T;
  const double Ds = in.Ds;
  const double Lm = in.Lm;
  const double h = in.h;
  const double T2 = T * T;
  const Poly X = linear(0, 1);
  const Poly one_plus_Tx = linear(1, T);
  const Poly one_minus_Tx = linear(1, -T);
  const Poly T_plus_x = linear(T, 1);
  const Poly T_minus_x = linear(T, -1);
  const Poly one_minus_T2x2 = quadratic(1, 0, -T2);
  const Poly W = quadratic(1, 2 * in.E, -1);
  const bool te_and_lm = k.has(kTHE) && k.has(kDISTM);
  const unsigned rest = k.mask & ~(bit(kTHE) | bit(kDISTM));
  if (!te_and_lm) {
    if (rest == (bit(kDM) | bit(kF) | bit(kTHO))) return quadratic(Dm, -4 * F * (1 + T2), -Dm * T2);
    if (rest == (bit(kF) | bit(kTHO) | bit(kDS))) {
      return Ds * (T_plus_x * one_minus_T2x2) - (4 * F * (1 + T2)) * (X * T_minus_x) +
             (2 * h * (1 + T2)) * (X * one_plus_Tx);
    }
    if (rest == (bit(kDM) | bit(kTHO) | bit(kDS))) {
      return Ds * (T_plus_x * one_minus_Tx) - Dm * (T_minus_x * one_minus_Tx) + (2 * h * (1 + T2)) * X;
    }
    // Dm F Ds.
    const Poly N = linear(Dm, -4 * F);
    const Poly D1 = linear(4 * F, Dm);
    const Poly D = X * D1;
    const Poly B = Ds * (D - N) + (Dm + 2 * h) * (D + N);
    const Poly a = quadratic(Dm - Ds, 0, Dm + Ds);
    return X * (B * B) - N * (D1 * (a * a));
  }
  if (rest == (bit(kTHO) | bit(kDS))) {
    return Ds * (T_plus_x * one_minus_T2x2) - (4 * Lm * X + Ds * W) * T_minus_x +
           (2 * h * (1 + T2)) * (X * one_plus_Tx);
  }
  if (rest == (bit(kF) | bit(kTHO))) {
    return (2 * (F * (1 + T2) - Lm)) * (T_plus_x * one_minus_T2x2) - (2 * F * (1 + T2)) * (T_minus_x * W) +
           (h * (1 + T2)) * (one_plus_Tx * W);
  }
  if (rest == (bit(kDM) | bit(kTHO))) {
    return (4 * Lm * X - Dm * one_minus_T2x2) * (T_plus_x * one_minus_Tx) +
           (Dm * (T_minus_x * one_minus_Tx) - (2 * h * (1 + T2)) * X) * W;
  }
  if (rest == (bit(kDM) | bit(kF))) {
    const Poly N = linear(Dm, -4 * F);
    const Poly D1 = linear(4 * F, Dm);
    const Poly D = X * D1;
    const Poly M = F * (D + N) - Lm * D;
    const Poly A = Dm * (quadratic(1, 0, 1) * (D * W)) - 4.0 * (X * (M * quadratic(1, 0, -1)));
    const Poly B = 4.0 * (X * (M * (D - N))) + (Dm + 2 * h) * ((D + N) * (D * W));
    return X * (B * B) - N * (D1 * (A * A));
  }
  if (rest == (bit(kF) | bit(kDS))) {
    const Poly N = 4 * (Lm - F) * X + Ds * W;
    const Poly D = linear(0, 4 * F);
    const Poly X2 = X * X;
    const Poly a = Ds * (D - N * X2) - (4 * F) * (X * (D + N)) + (2 * h) * (X2 * (D + N));
    const Poly b = X * (Ds * (D - N * X2) + (4 * F) * (X * (D + N)) + (2 * h) * (D + N));
    return D * (b * b) - N * (a * a);
  }
  // Dm Ds.
  const Poly N = constant(Dm) - 4 * Lm * X - Ds * W;
  const Poly G = ((Dm + 2 * h + Ds) * Dm) * (X * X) + (Dm + 2 * h - Ds) * N;
  const Poly a = quadratic(Dm - Ds, 0, Dm + Ds);
  return G * G - (Dm * N) * (a * a);
}

// ---------------------------------------------------------------------------------------------
// Step 4. A root closed into a design.
//
// T where To is not given, two ways. From the relation that P came from linear in T (R2 for Dm F
// and F Ds, R2 with R3 for the others): T = x·B/(D·a) (Dm F Ds), x·B̄/(D·Ā) (Dm F Te Lm),
// −b'/a' (F Ds Te Lm), G/(Dm·x·a) (Dm Ds Te Lm); its sign tells the roots that squaring brought
// in (T < 0). Or T = √u, with u = T² from R1 (Dm F), from R3 (F Ds) or from R1 with R3 (Dm Ds).
// The linear form is the well-conditioned one where To is small (u is then a difference of nearly
// equal terms); √u serves where the linear form's denominator vanishes. F where not given: from
// R3 (To Ds Te Lm: F = (4·x·Lm + Ds·W)/(4·x·(1 + T²))), else from R1. E where Lm is given and Te
// is not: R3 with Dm from R1 and Ds from R2 where they are not given.
enum class TFrom { kLinear, kSquare };

std::optional<DoubleDesign> close(const Known& k, const Inputs& in, double x, TFrom from) {
  if (!(x > 0 && x < 1)) return std::nullopt;
  const double W_no_e = 1 - x * x;  // W without its 2·x·E term
  const double W = W_no_e + 2 * x * in.E;
  const double Dm = in.Dm;
  const double F_given = in.F;
  const double Ds = in.Ds;
  const double Lm = in.Lm;
  const double h = in.h;
  double T = in.T;
  if (!k.has(kTHO)) {
    const bool te_and_lm = k.has(kTHE) && k.has(kDISTM);
    const double a = (Dm - Ds) + (Dm + Ds) * x * x;
    double u = 0;
    double t_linear = 0;  // T from the linear form
    if (k.has(kDM) && k.has(kF)) {
      const double N = Dm - 4 * F_given * x;
      const double D = x * (Dm * x + 4 * F_given);
      u = N / D;
      if (!te_and_lm) {
        const double B = Ds * (D - N) + (Dm + 2 * h) * (D + N);
        t_linear = x * B / (D * a);
      } else {
        const double M = F_given * (D + N) - Lm * D;
        const double A = Dm * (1 + x * x) * D * W - 4 * x * M * (1 - x * x);
        const double B = 4 * x * M * (D - N) + (Dm + 2 * h) * (D + N) * D * W;
        t_linear = x * B / (D * A);
      }
    } else if (k.has(kF)) {  // F Ds Te Lm
      const double N = 4 * x * (Lm - F_given) + Ds * W;
      const double D = 4 * F_given * x;
      u = N / D;
      const double a1 = Ds * (D - N * x * x) - 4 * F_given * x * (D + N) + 2 * h * x * x * (D + N);
      const double b1 = x * (Ds * (D - N * x * x) + 4 * F_given * x * (D + N) + 2 * h * (D + N));
      t_linear = -b1 / a1;
    } else {  // Dm Ds Te Lm
      const double N = Dm - 4 * x * Lm - Ds * W;
      u = N / (Dm * x * x);
      const double G = (Dm + 2 * h + Ds) * Dm * x * x + (Dm + 2 * h - Ds) * N;
      t_linear = G / (Dm * x * a);
    }
    if (from == TFrom::kLinear) {
      if (!(t_linear > 0 && t_linear < kInf)) return std::nullopt;
      T = t_linear;
    } else {
      if (!(u > 0)) return std::nullopt;
      T = std::sqrt(u);
    }
  }
  const double T2 = T * T;
  double F = F_given;
  if (!k.has(kF)) {
    if (k.has(kTHE) && k.has(kDISTM) && !k.has(kDM)) {
      F = (4 * x * Lm + Ds * W) / (4 * x * (1 + T2));
    } else {
      F = Dm * (1 - T2 * x * x) / (4 * x * (1 + T2));
    }
  }
  double E = in.E;
  if (!k.has(kTHE)) {
    const double dm = k.has(kDM) ? Dm : 4 * F * x * (1 + T2) / (1 - T2 * x * x);
    const double ds = k.has(kDS) ? Ds : (dm * (T - x) * (1 - T * x) - 2 * h * x * (1 + T2)) / ((T + x) * (1 - T * x));
    E = (4 * x * F * (1 + T2) - 4 * x * Lm - ds * W_no_e) / (2 * x * ds);
  }
  return forward_design(F, 2 * std::atan(T), 2 * std::atan(x), std::atan2(1.0, E), in.h);
}


// The prescribed value that the closing of a root does not impose, so that it carries what is
// left of P's rounding: Ds where it is given (R2 was the relation eliminated last), else Lm where
// Te and Lm both are (R3), else Dm (R1).
Param closing_param(const Known& k) {
  if (k.has(kDS)) return kDS;
  if (k.has(kTHE) && k.has(kDISTM)) return kDISTM;
  return kDM;
}

// The size a prescribed value is compared at. Lm is the difference of the paraboloid's distance
// 2·F/(1 + cos THO) along the SR axis and 2·C, so it is compared to the size of that distance: a
// feed just in front of the MR has an Lm far below its rounding.
double size_of(const Known& k, const DoubleDesign& d, Param p) {
  return p == kDISTM ? std::fabs(k[p]) + 2 * d.F / (1 + std::cos(d.THO)) : std::fabs(k[p]);
}

double mismatch(const Known& k, const DoubleDesign& d, Param p) { return (param_value(d, p) - k[p]) / size_of(k, d, p); }

// A root of P is exact to its last bit, but P itself is a product of sums: where two of its roots
// lie close (a root with its mirror of the other sign of T, when T is small), its value near them
// carries rounding of its largest terms and the root moves by that over the small slope. Then
// secant steps on the relative mismatch of the closing value, a residual of the relations
// themselves, bring the root back to what rounding of the design allows; a step is kept only when
// it lowers the mismatch.
std::optional<DoubleDesign> polished(const Known& k, const Inputs& in, double x, TFrom from) {
  std::optional<DoubleDesign> d = close(k, in, x, from);
  if (!d) return d;
  const Param q = closing_param(k);
  double m = mismatch(k, *d, q);
  if (!(std::fabs(m) > 64 * kEps)) return d;
  double x_prev = x * (1 - 1e-7);
  std::optional<DoubleDesign> prev = close(k, in, x_prev, from);
  if (!prev) return d;
  double m_prev = mismatch(k, *prev, q);
  for (int step = 0; step < 4 && m != m_prev; ++step) {
    const double next = x - m * (x - x_prev) / (m - m_prev);
    const std::optional<DoubleDesign> e = close(k, in, next, from);
    if (!e) break;
    const double m_next = mismatch(k, *e, q);
    if (!(std::fabs(m_next) < std::fabs(m))) break;
    x_prev = x;
    m_prev = m;
    x = next;
    m = m_next;
    d = e;
    if (std::fabs(m) <= 4 * kEps) break;
  }
  return d;
}

// The design must give back what was prescribed: this drops the roots of the other sign of T and
// those where a cleared denominator vanished. A true root agrees to rounding (about 1e-14); the
// tolerance only has to lie well below what a wrong root gives.
bool gives_back(const Known& k, const DoubleDesign& d) {
  return std::ranges::all_of(kParams, [&](const ParamInfo& info) {
    return !k.has(info.param) || std::fabs(mismatch(k, d, info.param)) <= 1e-7;
  });
}

bool before(const DoubleDesign& a, const DoubleDesign& b) {
  return a.THS != b.THS ? a.THS < b.THS : a.THO < b.THO;
}

Known known_of(const Prescription& p) {
  Known k;
  for (const Prescribed& g : p.given) {
    k.v[static_cast<std::size_t>(g.param)] = g.value;
    k.mask |= bit(g.param);
  }
  k.h = p.h;
  return k;
}

std::array<Param, 4> params_of(const Prescription& p) {
  return {p.given[0].param, p.given[1].param, p.given[2].param, p.given[3].param};
}

// The condition a prescribed value fails on its own (a length not positive, an angle outside the
// range any physical design has), if any.
std::optional<Physical> own_failure(const Known& k) {
  using enum Physical;
  const auto length_bad = [&](Param p) { return k.has(p) && !(k[p] > 0 && k[p] < kInf); };
  if (length_bad(kF)) return kFPositive;
  if (length_bad(kDM)) return kDmPositive;
  if (length_bad(kDS)) return kDsPositive;
  if (k.has(kTHE) && !(k[kTHE] > 0)) return kTePositive;
  if (k.has(kTHE) && !(k[kTHE] < kPi / 2)) return kTeBelowThs;  // THS < 90° in every design
  if (k.has(kTHO) && !(k[kTHO] > 0)) return kThsBelowTo;
  if (k.has(kTHO) && !(k[kTHO] < kPi)) return kSumBelow180;
  if (length_bad(kDISTM)) return kLmPositive;
  if (!std::isfinite(k.h)) return kFinite;
  return std::nullopt;
}

// Every design of the roots, physical or not (those that give back the prescription).
void candidates(const Known& k, std::vector<DoubleDesign>& physical_ones, std::vector<DoubleDesign>* others) {
  const Inputs in = inputs(k);
  const RootList roots = roots_in(polynomial(k, in), 0, 1);
  for (int i = 0; i < roots.n; ++i) {
    const double x = roots.x[static_cast<std::size_t>(i)];
    std::optional<DoubleDesign> d = polished(k, in, x, TFrom::kLinear);
    if (d && !gives_back(k, *d) && !k.has(kTHO)) d = polished(k, in, x, TFrom::kSquare);
    if (!d || !gives_back(k, *d)) continue;
    if (physical(*d)) {
      physical_ones.push_back(*d);
    } else if (others != nullptr) {
      others->push_back(*d);
    }
  }
}

}  // namespace

bool fixes_design(std::span<const Param> params) { return why_not_fixed(params).empty(); }

std::string why_not_fixed(std::span<const Param> params) {
  unsigned mask = 0;
  for (const Param p : params) {
    if ((mask & bit(p)) != 0) return std::string(param_info(p).symbol) + " is given twice";
    mask |= bit(p);
  }
  if (params.size() != 4) {
    return "four parameters are needed, " + std::to_string(params.size()) + " given";
  }
  if (mask == kOverDetermined) {
    return "Dm, F and To fix Ds (G1, G2): prescribe Te or Lm instead of one of them";
  }
  return {};
}

std::vector<DoubleDesign> solve_any(const Prescription& p) {
  std::vector<DoubleDesign> out;
  const std::array<Param, 4> params = params_of(p);
  if (!fixes_design(params)) return out;
  const Known k = known_of(p);
  if (own_failure(k)) return out;
  candidates(k, out, nullptr);
  std::sort(out.begin(), out.end(), before);
  // A double root found both as a root of P' and as a bracketed root lands twice on one design.
  const auto same = [](const DoubleDesign& a, const DoubleDesign& b) {
    return std::fabs(a.THS - b.THS) <= 1e-13 && std::fabs(a.THO - b.THO) <= 1e-13;
  };
  out.erase(std::unique(out.begin(), out.end(), same), out.end());
  return out;
}

// ---------------------------------------------------------------------------------------------
// Step 5. No design: the first failure and the feasible ranges.

namespace {

bool feasible(Prescription p, std::size_t i, double v) {
  p.given[i].value = v;
  return !solve_any(p).empty();
}

// The end between a value `out` without designs and `in` with: bisection (geometric for a
// length) until the two are within 1e-13 relative; the end with designs is returned.
double edge(const Prescription& p, std::size_t i, double out, double in, bool length) {
  for (int k = 0; k < 200; ++k) {
    const double mid = length ? std::sqrt(out * in) : 0.5 * (out + in);
    if (mid == out || mid == in || std::fabs(in - out) <= 1e-13 * std::fabs(in)) break;
    (feasible(p, i, mid) ? in : out) = mid;
  }
  return in;
}

FeasibleRange feasible_range(const Prescription& p, std::size_t i) {
  const Param param = p.given[i].param;
  const bool angle = param_info(param).angle;
  FeasibleRange range{param, {}};
  double top = 0;  // an angle's domain: (0, top)
  double smallest = kInf;  // a length's scan: from 1e-4 times the smallest prescribed length
  double largest = 0;      // (this one included, when it is one) to 1e4 times the largest
  if (angle) {
    top = param == kTHO ? kPi : kPi / 2;
  } else {
    for (const Prescribed& g : p.given) {
      if (!param_info(g.param).angle && g.value > 0 && g.value < kInf) {
        smallest = std::min(smallest, g.value);
        largest = std::max(largest, g.value);
      }
    }
    if (largest == 0) smallest = largest = 1;
  }
  std::array<double, kFeasibleScan> grid{};
  for (int j = 0; j < kFeasibleScan; ++j) {
    const double t = static_cast<double>(j) / (kFeasibleScan - 1);  // 0 to 1
    grid[static_cast<std::size_t>(j)] =
        angle ? top * (j + 1) / (kFeasibleScan + 1)
              : 1e-4 * smallest * std::pow(1e8 * largest / smallest, t);
  }
  const double low_bound = 0;
  const double high_bound = angle ? top : std::numeric_limits<double>::infinity();
  bool inside = false;
  Interval cur{};
  for (int j = 0; j < kFeasibleScan; ++j) {
    const double v = grid[static_cast<std::size_t>(j)];
    const bool f = feasible(p, i, v);
    if (f && !inside) {
      cur = Interval{low_bound, high_bound, true, true};
      if (j > 0) {
        cur.lo = edge(p, i, grid[static_cast<std::size_t>(j - 1)], v, !angle);
        cur.lo_bound = false;
      }
      inside = true;
    } else if (!f && inside) {
      cur.hi = edge(p, i, v, grid[static_cast<std::size_t>(j - 1)], !angle);
      cur.hi_bound = false;
      range.intervals.push_back(cur);
      inside = false;
    }
  }
  if (inside) range.intervals.push_back(cur);
  return range;
}

}  // namespace

NoDesign explain(const Prescription& p) {
  NoDesign out;
  const std::array<Param, 4> params = params_of(p);
  if (!fixes_design(params)) {
    out.why = why_not_fixed(params);
    return out;
  }
  const Known k = known_of(p);
  out.first_failure = own_failure(k);
  if (!out.first_failure) {
    std::vector<DoubleDesign> physical_ones;
    std::vector<DoubleDesign> others;
    candidates(k, physical_ones, &others);
    // The candidate nearest to being a design: the fewest failed conditions, and of those the one
    // that fails the latest first condition (it got furthest through the list).
    std::size_t best_count = kPhysicalCount + 1;
    for (const DoubleDesign& d : others) {
      const std::vector<Physical> failed = physical_failures(d);
      if (failed.empty()) continue;
      if (failed.size() < best_count || (failed.size() == best_count && failed.front() > *out.first_failure)) {
        best_count = failed.size();
        out.first_failure = failed.front();
        out.nearest = d;
      }
    }
  }
  out.why = out.first_failure ? std::string(physical_rule(*out.first_failure)) + " fails"
                              : std::string("no THS in (0, 90 deg) closes the relations");
  for (std::size_t i = 0; i < 4; ++i) out.feasible.push_back(feasible_range(p, i));
  return out;
}

}  // namespace ombrelta

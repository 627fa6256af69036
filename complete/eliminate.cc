// The fourteen eliminations. Steps:
//   1. the relations in half-angle form, R1 to R3 (derived below);
//   2. for each of the fourteen sets, the polynomial P(x) whose roots hold every solution, once for
//      each side of To = 90° where To is not prescribed;
//   3. each root closed into a design, polished, and checked against the prescription.
#include "complete/eliminate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "complete/polynomial.h"

namespace ombrelta::complete_detail {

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
// sin(THO + σ·THS), where σ = +1 for To ≤ 90° (the upper SR edge is the one nearest the beam) and
// σ = −1 for To ≥ 90° (the lower one). Here
//   sin(THO + THS) = sin THO·cos THS + cos THO·sin THS
//                  = [2T(1 − x²) + 2x(1 − T²)] / ((1 + T²)(1 + x²)) = 2·(T + x)(1 − T·x) / ((1 + T²)(1 + x²)),
//   sin(THO − THS) = [2T(1 − x²) − 2x(1 − T²)] / ((1 + T²)(1 + x²)) = 2·(T − x)(1 + T·x) / ((1 + T²)(1 + x²)),
// so 2·sin THS / sin(THO + σ·THS) = 2·x·(1 + T²) / S, with S = (T + x)(1 − T·x) for σ = +1 and
// S = (T − x)(1 + T·x) for σ = −1. The first term then is
//   2·x·(1 + T²)·2·F·(T − x) / (S·(1 + T·x)) = Dm·(T − x)(1 − T·x) / S
// by R1 (4·F·x·(1 + T²) = Dm·(1 − T·x)(1 + T·x)). So
//   R2:  Ds·S = Dm·(T − x)(1 − T·x) − 2·h·x·(1 + T²).
// The two S differ by 2·x·(1 − T²), zero at To = 90°: R2 is continuous there. With h = 0 and
// σ = +1 this is Ds/Dm = (T − x)/(T + x): the subreflector's and the aperture's diameters are in
// the ratio of those sums of half-angle tangents. Expanded in T with u = T²,
//   S = T·(1 − x²) + σ·x·(1 − u).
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

// The side of To = 90° a polynomial is built for: σ of R2.
enum class Side { kBelow90 = 1, kAbove90 = -1 };

double sigma(Side s) { return static_cast<double>(static_cast<int>(s)); }

// Whether T = tan(To/2) lies on the side (To = 90° on both).
bool on_side(double T, Side s) { return s == Side::kBelow90 ? T <= 1 : T >= 1; }

// The prescribed values in half-angle form.
struct Inputs {
  double Dm, F, T, Ds, E, Lm, h;
};

Inputs inputs(const Known& k) {
  return {k[kDM], k[kF], std::tan(k[kTHO] / 2), k[kDS], 1 / std::tan(k[kTHE]), k[kDISTM], k.h};
}

// ---------------------------------------------------------------------------------------------
// Step 2. P(x) for the set `k.mask` on side σ; its roots in (0, 1) include the x of every solution
// with To on that side. Where To is prescribed the side is its own; S·(1 + T·x) is then
// (T + x)(1 − T²x²) for σ = +1 and (T − x)(1 + T·x)² for σ = −1. The sets fall in two kinds.
//
// Te or Lm, not both (eight sets): x and the one unknown among Dm F To Ds come from R1 and R2;
// the unknown one of Te and Lm then follows from R3 alone.
//   Dm F To:  R1 is a quadratic in x.
//   F To Ds:  Dm from R1 into R2 multiplied by (1 + T·x):
//             Ds·S·(1 + T·x) − 4·F·x·(1 + T²)(T − x) + 2·h·x·(1 + T²)(1 + T·x) = 0, a cubic.
//   Dm To Ds: R2 itself, a quadratic; F from R1.
//   Dm F Ds:  R1 gives u = T² = N/D, N = Dm − 4·F·x, D = x·D1, D1 = Dm·x + 4·F. R2 with S expanded
//             in T, and (T − x)(1 − T·x) = T·(1 + x²) − x·(1 + u), is linear in T: T·a = b with
//             a = Dm·(1 + x²) − Ds·(1 − x²) and b = x·(σ·Ds·(1 − u) + (Dm + 2·h)(1 + u)) = x·B/D,
//             B = σ·Ds·(D − N) + (Dm + 2·h)(D + N). T² = u becomes x²·B² = N·D·a², and divided by
//             x: x·B² − N·D1·a² = 0 (degree 6). Squaring admits T = −√u too; at those roots
//             x·B/(D·a) is negative (step 3).
// Te and Lm both (six sets): R1, R2 and R3 fix x and two of Dm F To Ds.
//   To Ds:    F from R3 and Dm = (4·x·Lm + Ds·W)/(1 − T²x²) from R1, into R2·(1 + T·x):
//             Ds·S·(1 + T·x) − (4·x·Lm + Ds·W)(T − x) + 2·h·x·(1 + T²)(1 + T·x) = 0, a cubic.
//   F To:     Ds = 4·x·(F·(1 + T²) − Lm)/W from R3 into the F To Ds cubic, multiplied by W/(2·x):
//             2·(F·(1 + T²) − Lm)·S·(1 + T·x) − 2·F·(1 + T²)(T − x)·W
//             + h·(1 + T²)(1 + T·x)·W = 0, a cubic.
//   Dm To:    F from R1 (4·x·F·(1 + T²) = Dm·(1 − T²x²)) and Ds from R2 into R3, multiplied by S:
//             (4·x·Lm − Dm·(1 − T²x²))·S + (Dm·(T − x)(1 − T·x) − 2·h·x·(1 + T²))·W = 0, a quartic.
//   Dm F:     u = N/D from R1 as for Dm F Ds, and Ds = 4·x·M/(D·W), M = F·(D + N) − Lm·D, from R3.
//             Then a = Ā/(D·W), Ā = Dm·(1 + x²)·D·W − 4·x·M·(1 − x²), and
//             b = x·B̄/(D²·W), B̄ = σ·4·x·M·(D − N) + (Dm + 2·h)(D + N)·D·W, so T = x·B̄/(D·Ā) and
//             T² = u gives x·B̄² − N·D1·Ā² = 0 (degree 14).
//   F Ds:     R3 gives u = N/D with N = 4·x·(Lm − F) + Ds·W, D = 4·F·x; Dm from R1 into
//             R2·(1 + T·x), Ds·S·(1 + T·x) − 4·F·x·(1 + u)(T − x) + 2·h·x·(1 + u)(1 + T·x) = 0, is
//             linear in T, with u for T² in S·(1 + T·x):
//               σ = +1: (T + x)(1 − u·x²)         = T·(1 − u·x²) + x·(1 − u·x²),
//               σ = −1: (T − x)(1 + 2·T·x + u·x²) = T·(1 + u·x² − 2·x²) + x·(2·u − 1 − u·x²).
//             That is T·a' + b' = 0 with, multiplied by D (Q the T factor, R the other, times D),
//             a' = Ds·Q − 4·F·x·(D + N) + 2·h·x²·(D + N), b' = x·(Ds·R + 4·F·x·(D + N) + 2·h·(D + N)),
//             Q = D − N·x², R = D − N·x² (σ = +1); Q = D + N·x² − 2·x²·D, R = 2·N − D − N·x²
//             (σ = −1). T² = u gives D·b'² − N·a'² = 0 (degree 11).
//   Dm Ds:    R1 and R3 both give 4·x·F·(1 + u): Dm·(1 − u·x²) = 4·x·Lm + Ds·W, so
//             u = N/(Dm·x²), N = Dm − 4·x·Lm − Ds·W. R2 is T·a = x·((Dm + 2·h + σ·Ds) +
//             u·(Dm + 2·h − σ·Ds)) = G/(Dm·x), G = (Dm + 2·h + σ·Ds)·Dm·x² + (Dm + 2·h − σ·Ds)·N,
//             so T = G/(Dm·x·a), and T² = u gives G² − Dm·N·a² = 0 (degree 6).
Poly polynomial(const Known& k, const Inputs& in, Side side) {
  const double Dm = in.Dm;
  const double F = in.F;
  const double T = in.T;
  const double Ds = in.Ds;
  const double Lm = in.Lm;
  const double h = in.h;
  const double s = sigma(side);
  const double T2 = T * T;
  const Poly X = linear(0, 1);
  const Poly one_plus_Tx = linear(1, T);
  const Poly one_minus_Tx = linear(1, -T);
  const Poly T_minus_x = linear(T, -1);
  const Poly one_minus_T2x2 = quadratic(1, 0, -T2);
  // S and S·(1 + T·x) where T is prescribed.
  const Poly S = side == Side::kBelow90 ? linear(T, 1) * one_minus_Tx : T_minus_x * one_plus_Tx;
  const Poly S_one_plus_Tx = S * one_plus_Tx;
  const Poly W = quadratic(1, 2 * in.E, -1);
  const bool te_and_lm = k.has(kTHE) && k.has(kDISTM);
  const unsigned rest = k.mask & ~(bit(kTHE) | bit(kDISTM));
  if (!te_and_lm) {
    if (rest == (bit(kDM) | bit(kF) | bit(kTHO))) return quadratic(Dm, -4 * F * (1 + T2), -Dm * T2);
    if (rest == (bit(kF) | bit(kTHO) | bit(kDS))) {
      return Ds * S_one_plus_Tx - (4 * F * (1 + T2)) * (X * T_minus_x) + (2 * h * (1 + T2)) * (X * one_plus_Tx);
    }
    if (rest == (bit(kDM) | bit(kTHO) | bit(kDS))) {
      return Ds * S - Dm * (T_minus_x * one_minus_Tx) + (2 * h * (1 + T2)) * X;
    }
    // Dm F Ds.
    const Poly N = linear(Dm, -4 * F);
    const Poly D1 = linear(4 * F, Dm);
    const Poly D = X * D1;
    const Poly B = (s * Ds) * (D - N) + (Dm + 2 * h) * (D + N);
    const Poly a = quadratic(Dm - Ds, 0, Dm + Ds);
    return X * (B * B) - N * (D1 * (a * a));
  }
  if (rest == (bit(kTHO) | bit(kDS))) {
    return Ds * S_one_plus_Tx - (4 * Lm * X + Ds * W) * T_minus_x + (2 * h * (1 + T2)) * (X * one_plus_Tx);
  }
  if (rest == (bit(kF) | bit(kTHO))) {
    return (2 * (F * (1 + T2) - Lm)) * S_one_plus_Tx - (2 * F * (1 + T2)) * (T_minus_x * W) +
           (h * (1 + T2)) * (one_plus_Tx * W);
  }
  if (rest == (bit(kDM) | bit(kTHO))) {
    return (4 * Lm * X - Dm * one_minus_T2x2) * S + (Dm * (T_minus_x * one_minus_Tx) - (2 * h * (1 + T2)) * X) * W;
  }
  if (rest == (bit(kDM) | bit(kF))) {
    const Poly N = linear(Dm, -4 * F);
    const Poly D1 = linear(4 * F, Dm);
    const Poly D = X * D1;
    const Poly M = F * (D + N) - Lm * D;
    const Poly A = Dm * (quadratic(1, 0, 1) * (D * W)) - 4.0 * (X * (M * quadratic(1, 0, -1)));
    const Poly B = (4.0 * s) * (X * (M * (D - N))) + (Dm + 2 * h) * ((D + N) * (D * W));
    return X * (B * B) - N * (D1 * (A * A));
  }
  if (rest == (bit(kF) | bit(kDS))) {
    const Poly N = 4 * (Lm - F) * X + Ds * W;
    const Poly D = linear(0, 4 * F);
    const Poly X2 = X * X;
    const Poly Q = side == Side::kBelow90 ? D - N * X2 : D + N * X2 - 2.0 * (X2 * D);
    const Poly R = side == Side::kBelow90 ? D - N * X2 : 2.0 * N - D - N * X2;
    const Poly a = Ds * Q - (4 * F) * (X * (D + N)) + (2 * h) * (X2 * (D + N));
    const Poly b = X * (Ds * R + (4 * F) * (X * (D + N)) + (2 * h) * (D + N));
    return D * (b * b) - N * (a * a);
  }
  // Dm Ds.
  const Poly N = constant(Dm) - 4 * Lm * X - Ds * W;
  const Poly G = ((Dm + 2 * h + s * Ds) * Dm) * (X * X) + (Dm + 2 * h - s * Ds) * N;
  const Poly a = quadratic(Dm - Ds, 0, Dm + Ds);
  return G * G - (Dm * N) * (a * a);
}

// ---------------------------------------------------------------------------------------------
// Step 3. A root closed into a design.
//
// T where To is not given, two ways. From the relation that P came from linear in T (R2 for Dm F
// and F Ds, R2 with R3 for the others): T = x·B/(D·a) (Dm F Ds), x·B̄/(D·Ā) (Dm F Te Lm),
// −b'/a' (F Ds Te Lm), G/(Dm·x·a) (Dm Ds Te Lm); its sign tells the roots that squaring brought
// in (T < 0). Or T = √u, with u = T² from R1 (Dm F), from R3 (F Ds) or from R1 with R3 (Dm Ds).
// The linear form is the well-conditioned one where To is small (u is then a difference of nearly
// equal terms); √u serves where the linear form's denominator vanishes. F where not given: from
// R3 (To Ds Te Lm: F = (4·x·Lm + Ds·W)/(4·x·(1 + T²))), else from R1. E where Lm is given and Te
// is not: R3 with Dm from R1 and Ds from R2 where they are not given. A T on the other side of
// To = 90° than the polynomial's is no solution of it.
enum class TFrom { kLinear, kSquare };

std::optional<DoubleDesign> design_of_root(const Known& k, const Inputs& in, Side side, double x, TFrom from) {
  if (!(x > 0 && x < 1)) return std::nullopt;
  const double s = sigma(side);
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
        const double B = s * Ds * (D - N) + (Dm + 2 * h) * (D + N);
        t_linear = x * B / (D * a);
      } else {
        const double M = F_given * (D + N) - Lm * D;
        const double A = Dm * (1 + x * x) * D * W - 4 * x * M * (1 - x * x);
        const double B = s * 4 * x * M * (D - N) + (Dm + 2 * h) * (D + N) * D * W;
        t_linear = x * B / (D * A);
      }
    } else if (k.has(kF)) {  // F Ds Te Lm
      const double N = 4 * x * (Lm - F_given) + Ds * W;
      const double D = 4 * F_given * x;
      u = N / D;
      const double x2 = x * x;
      const double Q = side == Side::kBelow90 ? D - N * x2 : D + N * x2 - 2 * x2 * D;
      const double R = side == Side::kBelow90 ? D - N * x2 : 2 * N - D - N * x2;
      const double a1 = Ds * Q - 4 * F_given * x * (D + N) + 2 * h * x2 * (D + N);
      const double b1 = x * (Ds * R + 4 * F_given * x * (D + N) + 2 * h * (D + N));
      t_linear = -b1 / a1;
    } else {  // Dm Ds Te Lm
      const double N = Dm - 4 * x * Lm - Ds * W;
      u = N / (Dm * x * x);
      const double G = (Dm + 2 * h + s * Ds) * Dm * x * x + (Dm + 2 * h - s * Ds) * N;
      t_linear = G / (Dm * x * a);
    }
    if (from == TFrom::kLinear) {
      if (!(t_linear > 0 && t_linear < kInf)) return std::nullopt;
      T = t_linear;
    } else {
      if (!(u > 0 && u < kInf)) return std::nullopt;
      T = std::sqrt(u);
    }
  }
  if (!on_side(T, side)) return std::nullopt;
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
    const double S = side == Side::kBelow90 ? (T + x) * (1 - T * x) : (T - x) * (1 + T * x);
    const double ds = k.has(kDS) ? Ds : (dm * (T - x) * (1 - T * x) - 2 * h * x * (1 + T2)) / S;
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
// feed just in front of the MR has an Lm far below its rounding. Ds is, by R2, Dm·(T − x)/(T + x)
// (h = 0): the design holds THO and THS, whose difference carries their rounding, some 1e-16
// of THS, so Ds carries some 1e-16·Dm; it is compared to its own size and 1e-7·Dm, which a
// wrong root's Ds, off by about its own size, exceeds up to Dm/Ds near 1e14.
double size_of(const Known& k, const DoubleDesign& d, Param p) {
  if (p == kDISTM) return std::fabs(k[p]) + 2 * d.F / (1 + std::cos(d.THO));
  if (p == kDS) return std::fabs(k[p]) + 1e-7 * std::fabs(d.DM);
  return std::fabs(k[p]);
}

double mismatch(const Known& k, const DoubleDesign& d, Param p) { return (param_value(d, p) - k[p]) / size_of(k, d, p); }

// A root of P is exact to its last bit, but P itself is a product of sums: where two of its roots
// lie close (a root with its mirror of the other sign of T, when T is small), its value near them
// carries rounding of its largest terms and the root moves by that over the small slope. Then
// secant steps on the relative mismatch of the closing value, a residual of the relations
// themselves, bring the root back to what rounding of the design allows; a step is kept only when
// it lowers the mismatch.
std::optional<DoubleDesign> polished_design(const Known& k, const Inputs& in, Side side, double x, TFrom from) {
  std::optional<DoubleDesign> d = design_of_root(k, in, side, x, from);
  if (!d) return d;
  const Param q = closing_param(k);
  double m = mismatch(k, *d, q);
  if (!(std::fabs(m) > 64 * kEps)) return d;
  double x_prev = x * (1 - 1e-7);
  std::optional<DoubleDesign> prev = design_of_root(k, in, side, x_prev, from);
  if (!prev) return d;
  double m_prev = mismatch(k, *prev, q);
  for (int step = 0; step < 4 && m != m_prev; ++step) {
    const double next = x - m * (x - x_prev) / (m - m_prev);
    const std::optional<DoubleDesign> e = design_of_root(k, in, side, next, from);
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
// those where a cleared denominator vanished.
bool gives_prescription_back(const Known& k, const DoubleDesign& d) {
  return std::ranges::all_of(kParams, [&](const ParamInfo& info) {
    return !k.has(info.param) || std::fabs(mismatch(k, d, info.param)) <= kGivesBack;
  });
}

bool ascending_ths_then_tho(const DoubleDesign& a, const DoubleDesign& b) {
  return a.THS != b.THS ? a.THS < b.THS : a.THO < b.THO;
}

// The largest prescribed length: every length and h are divided by it before P is built.
double length_scale(const Known& k) {
  double largest = 0;
  for (const ParamInfo& info : kParams) {
    if (k.has(info.param) && !info.angle) largest = std::max(largest, std::fabs(k[info.param]));
  }
  return largest > 0 && largest < kInf ? largest : 1;
}

}  // namespace

Known known_of(const Prescription& p) {
  Known k;
  for (const Prescribed& g : p.given) {
    k.v[static_cast<std::size_t>(g.param)] = g.value;
    k.mask |= bit(g.param);
  }
  k.h = p.h;
  return k;
}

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

void candidates(const Known& k, std::vector<DoubleDesign>& physical_ones, std::vector<DoubleDesign>* others) {
  // The polynomials at unit scale; the designs rebuilt at the prescribed one.
  const double scale = length_scale(k);
  Known unit = k;
  for (const ParamInfo& info : kParams) {
    if (!info.angle) unit.v[static_cast<std::size_t>(info.param)] /= scale;
  }
  unit.h /= scale;
  const Inputs in = inputs(unit);
  for (const Side side : {Side::kBelow90, Side::kAbove90}) {
    if (k.has(kTHO) && !on_side(in.T, side)) continue;
    const RootList roots = roots_in(polynomial(unit, in, side), 0, 1);
    for (int i = 0; i < roots.n; ++i) {
      const double x = roots.x[static_cast<std::size_t>(i)];
      std::optional<DoubleDesign> d = polished_design(unit, in, side, x, TFrom::kLinear);
      if (d && !gives_prescription_back(unit, *d) && !k.has(kTHO)) {
        d = polished_design(unit, in, side, x, TFrom::kSquare);
      }
      if (!d || !gives_prescription_back(unit, *d)) continue;
      const DoubleDesign at_scale = forward_design(d->F * scale, d->THO, d->THS, d->THE, k.h);
      if (!gives_prescription_back(k, at_scale)) continue;
      if (physical(at_scale)) {
        physical_ones.push_back(at_scale);
      } else if (others != nullptr) {
        others->push_back(at_scale);
      }
    }
  }
}

std::vector<DoubleDesign> physical_designs(const Known& k) {
  std::vector<DoubleDesign> out;
  if (own_failure(k)) return out;
  candidates(k, out, nullptr);
  std::sort(out.begin(), out.end(), ascending_ths_then_tho);
  // A double root found both as a root of P' and as a bracketed root lands twice on one design,
  // and a design at To = 90° is a root of both sides' polynomials.
  const auto same = [](const DoubleDesign& a, const DoubleDesign& b) {
    return std::fabs(a.THS - b.THS) <= 1e-13 && std::fabs(a.THO - b.THO) <= 1e-13;
  };
  out.erase(std::unique(out.begin(), out.end(), same), out.end());
  return out;
}

}  // namespace ombrelta::complete_detail

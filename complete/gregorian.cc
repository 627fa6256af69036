// The classical Gregorian's eliminations. Steps:
//   1. its relations in half-angle form, RG1 to RG4 (derived below);
//   2. for each of the fourteen sets, the polynomial P(x) whose roots hold every solution;
//   3. each root closed into a design.
#include "complete/gregorian.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "complete/eliminate.h"
#include "complete/families.h"
#include "complete/family_roots.h"
#include "complete/polynomial.h"

namespace ombrelta::complete_detail {

namespace {

using enum Param;

constexpr double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------------
// Step 1. The relations in x = tan(THS/2), T = tan(To/2) and E = cot Te, with the semi-focal
// distance C as a fifth unknown (geometry/family.h: F2 = 2·C·u(To), the subreflector axis along
// the edge rays' bisector, β = 0).
//
// RG1, G1 (every family's aperture, complete/eliminate.cc R1):
//   Dm·(1 − T²·x²) = 4·F·x·(1 + T²).
// RG2, the closure: F2 = 2·C·u(To) stands 2·C·sin To above the axis, and the margin is the lower
// edge's ray, y_low = 2·F·tan((To − THS)/2) = 2·F·(T − x)/(1 + T·x), less that height:
//   h = 2·F·(T − x)/(1 + T·x) − 2·C·sin To,   sin To = 2·T/(1 + T²),
// multiplied by (1 + T·x)·(1 + T²):
//   RG2:  4·T·(1 + T·x)·C = (1 + T²)·(2·F·(T − x) − h·(1 + T·x)).
// RG3, the subreflector's chord. An edge P lies beyond F1 on the ray crossing F1 at THS from the
// line beyond F1 (−u(To)), r1 from F1, and on the feed's cone at Te from F2 → F1, r2 from F2. Along
// the axis F1 → F2 the edge stands r1·cos THS behind F1, so 2·C + r1·cos THS = r2·cos Te; across
// it both give its distance from the axis, r1·sin THS = r2·sin Te = Ds/2 (the classical rim is a
// circle about the axis, its two edges in the plane opposite). So
//   2·C = (Ds/2)·(cot Te − cot THS),   cot THS = (1 − x²)/(2·x),
// multiplied by 4·x:
//   RG3:  8·x·C = Ds·W,   W = 2·x·E − 1 + x².
// (The families' shape writes the same chord as C·2·|ρ|·sin THS with ρ the polar form at ±THS
// from the axis; with k = −x/τ, τ = tan(Te/2), both are 8·x·τ·C/((x − τ)·(1 + x·τ)), as
// W = (x − τ)·(1 + x·τ)/τ.)
// RG4, Lm = 2·F/(1 + cos To) − 2·C:
//   RG4:  2·C = F·(1 + T²) − Lm.
// The domain in these terms: 0 < x < 1 (THS < 90°, as THS < To and To + THS < 180°), and Te < THS,
// E > cot THS, that is W > 0 and C > 0.
//
// Te enters RG3 alone, and Ds too: the sets fall in two kinds.
//   - Ds and Te not both given: RG3 closes the design last (E from Ds, or Ds from E), and three of
//     Dm F To Lm are given (all four: Dm F To Lm, over-determined, refused by the caller); RG1,
//     RG2 and RG4 fix x, C and the fourth.
//   - Ds and Te both given: RG3 gives C = Ds·W/(8·x), and two of Dm F To Lm are given; RG1, RG2
//     and RG4 fix x and the other two.

// The prescribed values in that form, at the scale of the largest prescribed length.
struct Inputs {
  double Dm, F, T, Ds, E, Lm, h;
};

// Step 2. P(x) for each set; `rest` is the set's part in Dm F To Lm. The sets of the first kind:
//   Dm F To:  RG1, the quadratic Dm·T²·x² + 4·F·(1 + T²)·x − Dm = 0.
//   F To Lm:  RG4 gives C₀ = (F·(1 + T²) − Lm)/2, and RG2 is linear in x:
//             4·T·C₀·(1 + T·x) − (1 + T²)·(2·F·(T − x) − h·(1 + T·x)) = 0.
//   Dm To Lm: F from RG1 (4·x·F·(1 + T²) = Dm·(1 − T²·x²)) into RG4, 8·x·C = Dm·(1 − T²·x²) −
//             4·x·Lm, and RG2 times 2·x:
//               T·(1 + T·x)·(Dm·(1 − T²·x²) − 4·x·Lm) = Dm·(1 − T²·x²)·(T − x) − 2·x·h·(1 + T²)·(1 + T·x).
//             The terms in Dm·(1 − T²·x²) gather to Dm·(1 − T²·x²)·x·(1 + T²) (T·(1 + T·x) − (T − x)
//             = x·(1 + T²)), and what is left divides by x·(1 + T·x) > 0:
//               Dm·(1 + T²)·(1 − T·x) − 4·T·Lm + 2·h·(1 + T²) = 0, linear in x.
//   Dm F Lm:  RG1 gives u = T² = N/D, N = Dm − 4·F·x, D = x·D1, D1 = Dm·x + 4·F. RG4 is 2·C = M,
//             M = F·(1 + u) − Lm; RG2 with 4·T·C = 2·T·M, 4·T²·x·C = 2·u·x·M is linear in T:
//               T·(2·M − (1 + u)·(2·F − h·x)) = −(1 + u)·(2·F·x + h) − 2·u·x·M.
//             Times D² with D·(1 + u) = D + N, D·M = M̄ = F·(D + N) − Lm·D and D²·u·M = N·M̄, then
//             divided by x: T·D1·a = b, a = 2·M̄ − (D + N)·(2·F − h·x),
//             b = −D1·(D + N)·(2·F·x + h) − 2·N·M̄. T² = u = N/(x·D1) becomes
//               x·b² − N·D1·a² = 0 (degree 9).
// The second kind, with c = 8·x·C = Ds·W (RG3):
//   F To:     RG2 times 2·x: T·(1 + T·x)·c − 2·x·(1 + T²)·(2·F·(T − x) − h·(1 + T·x)) = 0, a cubic.
//   Dm To:    as for Dm To Lm, RG2 times 2·x with F from RG1:
//             T·(1 + T·x)·c = Dm·(1 − T²·x²)·(T − x) − 2·x·h·(1 + T²)·(1 + T·x), divided by 1 + T·x:
//               T·c − Dm·(1 − T·x)·(T − x) + 2·x·h·(1 + T²) = 0, a quadratic.
//   To Lm:    F from RG4, 2·F·(1 + T²) = 2·Lm + 4·C, into RG2 times 2·x:
//             T·(1 + T·x)·c = 4·x·(T − x)·Lm + (T − x)·c − 2·x·h·(1 + T²)·(1 + T·x); the terms in c
//             gather to c·x·(1 + T²), and all divides by x:
//               c·(1 + T²) − 4·(T − x)·Lm + 2·h·(1 + T²)·(1 + T·x) = 0, a quadratic.
//   Dm F:     u = N/D from RG1 as for Dm F Lm. RG2 in the general form
//             T·(4·C − (1 + u)·(2·F − h·x)) = −(1 + u)·(2·F·x + h) − 4·u·x·C, times 2·x·D and divided
//             by x (8·x·C = c): T·a = b, a = D1·c − 2·(D + N)·(2·F − h·x),
//             b = −2·(D + N)·(2·F·x + h) − N·c, and T² = N/(x·D1):
//               x·D1·b² − N·a² = 0 (degree 8).
//   F Lm:     RG4 with 2·C = c/(4·x): u = N/D, N = 4·x·(Lm − F) + c, D = 4·F·x. RG2 as for Dm F,
//             times 2·x·D, divided by x: T·a = b, a = 4·F·c − 2·(D + N)·(2·F − h·x),
//             b = −2·(D + N)·(2·F·x + h) − N·c, and T² = N/D:  D·b² − N·a² = 0 (degree 8).
//   Dm Lm:    RG1 and RG4 both give 4·x·F·(1 + u): Dm·(1 − u·x²) = 4·x·Lm + c, so u = N/D,
//             N = Dm − 4·x·Lm − c, D = Dm·x². RG2 times 2·x, with 4·x·F·(1 + u) = 4·x·Lm + c:
//               T·c + u·x·c = (4·x·Lm + c)·(T − x) − 2·x·h·(1 + u)·(1 + T·x),
//             linear in T; divided by x and times D: T·a = b, a = 2·x·h·(D + N) − 4·Lm·D,
//             b = −((4·x·Lm + c)·D + 2·h·(D + N) + N·c), and T² = N/D:  D·b² − N·a² = 0
//             (degree 10).
enum class Kind { kOne, kTwo };

struct Elimination {
  Poly p;
  // The pieces of T where To is not given: T = b/(q·a) (the linear form, q = D1 for Dm F Lm, 1
  // otherwise), or T = √(N/D).
  Poly a, b, q, N, D;
};

Elimination eliminate(unsigned mask, const Inputs& in) {
  const double Dm = in.Dm;
  const double F = in.F;
  const double T = in.T;
  const double Lm = in.Lm;
  const double h = in.h;
  const double T2 = T * T;
  const Poly X = linear(0, 1);
  const Poly one = constant(1);
  const unsigned two = bit(kDS) | bit(kTHE);
  const unsigned rest = mask & ~two;
  Elimination el;
  el.q = one;
  if ((mask & two) != two) {
    if (rest == (bit(kDM) | bit(kF) | bit(kTHO))) {
      el.p = quadratic(Dm, -4 * F * (1 + T2), -Dm * T2);
    } else if (rest == (bit(kF) | bit(kTHO) | bit(kDISTM))) {
      const double C0 = (F * (1 + T2) - Lm) / 2;
      el.p = (4 * T * C0) * linear(1, T) - (1 + T2) * (2 * F * linear(T, -1) - h * linear(1, T));
    } else if (rest == (bit(kDM) | bit(kTHO) | bit(kDISTM))) {
      el.p = (Dm * (1 + T2)) * linear(1, -T) + constant(2 * h * (1 + T2) - 4 * T * Lm);
    } else {  // Dm F Lm
      const Poly N = linear(Dm, -4 * F);
      const Poly D1 = linear(4 * F, Dm);
      const Poly D = X * D1;
      const Poly Mbar = F * (D + N) - Lm * D;
      el.a = 2.0 * Mbar - (D + N) * linear(2 * F, -h);
      el.b = (-1.0) * (D1 * ((D + N) * linear(h, 2 * F))) - 2.0 * (N * Mbar);
      el.q = D1;
      el.N = N;
      el.D = D;
      el.p = X * (el.b * el.b) - N * (D1 * (el.a * el.a));
    }
    return el;
  }
  const Poly c = in.Ds * quadratic(-1, 2 * in.E, 1);
  if (rest == (bit(kF) | bit(kTHO))) {
    el.p = T * (linear(1, T) * c) - (2 * (1 + T2)) * (X * (2 * F * linear(T, -1) - h * linear(1, T)));
  } else if (rest == (bit(kDM) | bit(kTHO))) {
    el.p = T * c - Dm * (linear(1, -T) * linear(T, -1)) + (2 * h * (1 + T2)) * X;
  } else if (rest == (bit(kTHO) | bit(kDISTM))) {
    el.p = (1 + T2) * c - (4 * Lm) * linear(T, -1) + (2 * h * (1 + T2)) * linear(1, T);
  } else if (rest == (bit(kDM) | bit(kF))) {
    const Poly N = linear(Dm, -4 * F);
    const Poly D1 = linear(4 * F, Dm);
    const Poly D = X * D1;
    el.a = D1 * c - 2.0 * ((D + N) * linear(2 * F, -h));
    el.b = (-2.0) * ((D + N) * linear(h, 2 * F)) - N * c;
    el.N = N;
    el.D = D;
    el.p = X * (D1 * (el.b * el.b)) - N * (el.a * el.a);
  } else if (rest == (bit(kF) | bit(kDISTM))) {
    const Poly N = (4 * (Lm - F)) * X + c;
    const Poly D = linear(0, 4 * F);
    el.a = (4 * F) * c - 2.0 * ((D + N) * linear(2 * F, -h));
    el.b = (-2.0) * ((D + N) * linear(h, 2 * F)) - N * c;
    el.N = N;
    el.D = D;
    el.p = D * (el.b * el.b) - N * (el.a * el.a);
  } else {  // Dm Lm
    const Poly N = constant(Dm) - (4 * Lm) * X - c;
    const Poly D = quadratic(0, 0, Dm);
    el.a = (2 * h) * (X * (D + N)) - (4 * Lm) * D;
    el.b = (-1.0) * ((linear(0, 4 * Lm) + c) * D + (2 * h) * (D + N) + N * c);
    el.N = N;
    el.D = D;
    el.p = D * (el.b * el.b) - N * (el.a * el.a);
  }
  return el;
}

// ---------------------------------------------------------------------------------------------
// Step 3. A root closed into a design (at the inputs' scale, F·scale for the caller's):
//   T given, or from the linear form b/(q·a), or √(N/D) where that form's denominator vanishes
//   (the caller keeps the one that gives the prescription back);
//   F given, else from RG1 where Dm is given, else (To Ds Te Lm) from RG4 with C = c/(8·x);
//   Te given, else E from RG3 with C from RG2, C = (1 + T²)·(2·F·(T − x)/(1 + T·x) − h)/(4·T).
// A design is the forward model's (families.h, family_design), of its F, To, THS, Te and h.
enum class TFrom { kLinear, kSquare };

std::optional<FamilyDesign> design_of_root(unsigned mask, const Inputs& in, const Elimination& el, double x,
                                           TFrom from, double scale, double h) {
  if (!(x > 0 && x < 1)) return std::nullopt;
  const auto has = [&](Param p) { return (mask & bit(p)) != 0; };
  double T = in.T;
  if (!has(kTHO)) {
    if (from == TFrom::kLinear) {
      T = eval(el.b, x) / (eval(el.q, x) * eval(el.a, x));
    } else {
      T = std::sqrt(eval(el.N, x) / eval(el.D, x));
    }
    if (!(T > 0 && T < kInf)) return std::nullopt;
  }
  const double T2 = T * T;
  double F = in.F;
  if (!has(kF)) {
    if (has(kDM)) {
      F = in.Dm * (1 - T2 * x * x) / (4 * x * (1 + T2));
    } else {
      const double C = in.Ds * (2 * x * in.E - 1 + x * x) / (8 * x);
      F = (in.Lm + 2 * C) / (1 + T2);
    }
  }
  double Te = 0;
  if (has(kTHE)) {
    Te = std::atan2(1.0, in.E);
  } else {
    const double C = (1 + T2) * (2 * F * (T - x) / (1 + T * x) - in.h) / (4 * T);
    const double E = (8 * x * C / in.Ds + 1 - x * x) / (2 * x);
    Te = std::atan2(1.0, E);
  }
  return family_design(Family::kClassicalGregorian, F * scale, 2 * std::atan(T), 2 * std::atan(x), Te, h);
}

// The prescribed length the closing does not impose (Ds where Te is given too, else Lm where F
// does not come from it, else Dm where F is given), which carries what is left of P's rounding;
// none where the closing imposes every one.
std::optional<Param> closing_param(unsigned mask) {
  const auto has = [&](Param p) { return (mask & bit(p)) != 0; };
  if (has(kDS) && has(kTHE)) return kDS;
  if (has(kDISTM) && (has(kF) || has(kDM))) return kDISTM;
  if (has(kDM) && has(kF)) return kDM;
  return std::nullopt;
}

}  // namespace

std::vector<FamilyDesign> gregorian_closures(const std::array<Prescribed, 4>& given, double h) {
  unsigned mask = 0;
  std::array<double, kParamCount> v{};
  double scale = 0;
  for (const Prescribed& g : given) {
    mask |= bit(g.param);
    v[static_cast<std::size_t>(g.param)] = g.value;
    if (!param_info(g.param).angle) scale = std::max(scale, std::fabs(g.value));
  }
  if (!(scale > 0 && scale < kInf)) scale = 1;
  const auto length = [&](Param p) { return v[static_cast<std::size_t>(p)] / scale; };
  const Inputs in{length(kDM),
                  length(kF),
                  std::tan(v[static_cast<std::size_t>(kTHO)] / 2),
                  length(kDS),
                  1 / std::tan(v[static_cast<std::size_t>(kTHE)]),
                  length(kDISTM),
                  h / scale};
  const Elimination el = eliminate(mask, in);
  const RootList roots = roots_by_signs(el.p, 0, 1);
  const std::optional<Param> q = closing_param(mask);
  std::vector<FamilyDesign> out;
  for (int i = 0; i < roots.n; ++i) {
    const double x = roots.x[static_cast<std::size_t>(i)];
    for (const TFrom from : {TFrom::kLinear, TFrom::kSquare}) {
      if (from == TFrom::kSquare && (mask & bit(kTHO)) != 0) break;
      const auto design_at = [&](double y) { return design_of_root(mask, in, el, y, from, scale, h); };
      const std::optional<FamilyDesign> d =
          q ? polished_root(design_at, x, *q, v[static_cast<std::size_t>(*q)]) : design_at(x);
      if (d) out.push_back(*d);
    }
  }
  return out;
}

}  // namespace ombrelta::complete_detail

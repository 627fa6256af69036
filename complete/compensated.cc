// The compensated families' sets Dm F To Ds and Dm F To Lm. Steps:
//   1. the aperture that Dm, F and To fix, and the relations of the tilt t = tan(α/2) and the
//      conic's k (derived below);
//   2. for each set, the polynomials in t whose roots hold every solution;
//   3. each root closed into a design.
#include "complete/compensated.h"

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
// Step 1. Dm, F and To fix the aperture: x = tan(THS/2) by G1 (families.cc, step 4), and with it
// the edges' half-angle tangents P± = (T ± x)/(1 ∓ T·x) (T = tan(To/2)), their mean b and half
// difference w. The compensated map ζ_p = a·ζ_f + b (geometry/family.h) sends the feed's edges
// ±τ to P±, so |a|·τ = w, and its coefficients are
//   a = −k·(1 + t²)/(1 + t²·k²),   b = t·(1 − k²)/(1 + t²·k²).
// The second, b + b·t²·k² = t − t·k², gives k²·t·(1 + b·t) = t − b:
//   (K)  k² = κ = (t − b)/(t·(1 + b·t)),
// and with it 1 + t²·k² = 1 + t·(t − b)/(1 + b·t) = (1 + t²)/(1 + b·t), so a = −k·(1 + b·t) and
//   (τ)  τ = w/(|k|·(1 + b·t)).
// So t and k fix the feed's Te; the unknown here is t. It is negative: b = (P+ + P−)/2 > 0 for
// 0 < To < 180° (P+ > −P− as To + THS < 180° and To − THS > −180°), and 1 − k² < 0 (|k| > 1), so
// b = t·(1 − k²)/(1 + t²·k²) has the sign of −t (α in (−180°, 0), geometry/family.h). And
// 1 + b·t > 0, as |a| = |k|·(1 + b·t) = w/τ > 0: so −1/b < t < 0.
//
// The subreflector's edges. The edge on the ray at F1 whose half-angle tangent (from −x) is P
// leaves F1 at ψ₁ from the axis F1 → F2, ζ = tan(ψ₁/2) = (P − t)/(1 + t·P) (the tangent of a
// difference), and lies C·ρ from F1 (families.cc, the polar form), with e = (k + 1)/(k − 1),
// e² − 1 = 4·k/(k − 1)² and (1 + e) + (1 − e)·ζ² = 2·(k − ζ²)/(k − 1):
//   ρ = (e² − 1)·(1 + ζ²)/(e·((1 + e) + (1 − e)·ζ²)) = 2·k·(1 + ζ²)/((k + 1)·(k − ζ²)),
// at the height C·ρ·Y, Y = 2·P/(1 + P²) (the sine of the ray's angle). In half angles
//   1 + ζ² = (1 + P²)·(1 + t²)/(1 + t·P)²,   ζ² = (P − t)²/(1 + t·P)².
// The closure: the margin is the lower edge's ray, L = 2·F·P−, less the higher edge's height,
// h = L − C·ρ_i·Y_i for the edge i that is higher; each edge is tried as i (a design whose
// other edge is the higher does not give its prescription back): C = L'/(ρ_i·Y_i), L' = L − h.

// The prescribed values in that form, at the scale of the largest prescribed length.
struct Aperture {
  double T, x, b, w, s;   // s = sin THS
  std::array<double, 2> P;  // P+ (the upper edge's ray), P−
  double L;               // L' = 2·F·P− − h
  double F, Ds, Lm;
};

// ---------------------------------------------------------------------------------------------
// Step 2. The polynomials, for the closure edge i and the other edge j.
//   Dm F To Ds. The chord (families.cc) is Ds² = C²·((ρ+ − ρ−)² + 4·ρ+·ρ−·s²); with
//     C = L'/(ρ_i·Y_i) and r = ρ_j/ρ_i, Ds²·Y_i²/L'² = (1 − r)² + 4·r·s², the quadratic
//       r² − 2·(1 − 2·s²)·r + 1 − Ds²·Y_i²/L'² = 0,  r = cos 2·THS ± √(Ds²·Y_i²/L'² − sin² 2·THS):
//     the aperture and Ds fix the ratio of the edges' distances (each real r is tried). Then
//     ρ_j = r·ρ_i, in which k + 1 cancels, (1 + ζ_j²)/(k − ζ_j²) = r·(1 + ζ_i²)/(k − ζ_i²), is linear in
//     k; times (1 + t·P_i)²·(1 + t·P_j)²/(1 + t²):
//       k·m = n,  m = (1 + P_j²)·(1 + t·P_i)² − r·(1 + P_i²)·(1 + t·P_j)²,
//                 n = (1 + P_j²)·(P_i − t)² − r·(1 + P_i²)·(P_j − t)²,
//     and (K) squared away: n²·t·(1 + b·t) − m²·(t − b) = 0 (degree 6).
//   Dm F To Lm. Lm = F·(1 + t²) − 2·C (F1 to the paraboloid along the axis is F·(1 + t²)), so
//     2·C = M = F·(1 + t²) − Lm, and the closure L' = C·ρ_i·Y_i is, with ρ_i's form,
//     L'·(k + 1)·(k − ζ_i²) = k·(1 + ζ_i²)·M·Y_i. Its k² = κ by (K), (k + 1)·(k − ζ²) = κ + k·(1 − ζ²) − ζ²:
//       k·(L'·(1 − ζ_i²) − M·Y_i·(1 + ζ_i²)) = L'·(ζ_i² − κ),
//     times (1 + t·P_i)²·t·(1 + b·t), with Y_i·(1 + P_i²) = 2·P_i:
//       k·t·(1 + b·t)·m = n,  m = L'·((1 + t·P_i)² − (P_i − t)²) − 2·P_i·M·(1 + t²),
//                             n = L'·(t·(1 + b·t)·(P_i − t)² − (t − b)·(1 + t·P_i)²),
//     and (K) squared away: n² − t·(1 + b·t)·(t − b)·m² = 0 (degree 11).
struct Elimination {
  Poly p;
  Poly n, m;  // k = n/m (Ds) or n/(t·(1 + b·t)·m) (Lm)
};

Elimination eliminate_ds(const Aperture& ap, std::size_t i, double r) {
  const std::size_t j = 1 - i;
  const double Pi = ap.P[i];
  const double Pj = ap.P[j];
  const Poly one_bt = linear(1, ap.b);
  Elimination el;
  el.m = (1 + Pj * Pj) * (linear(1, Pi) * linear(1, Pi)) - (r * (1 + Pi * Pi)) * (linear(1, Pj) * linear(1, Pj));
  el.n = (1 + Pj * Pj) * (linear(Pi, -1) * linear(Pi, -1)) - (r * (1 + Pi * Pi)) * (linear(Pj, -1) * linear(Pj, -1));
  el.p = (el.n * el.n) * (linear(0, 1) * one_bt) - (el.m * el.m) * linear(-ap.b, 1);
  return el;
}

Elimination eliminate_lm(const Aperture& ap, std::size_t i) {
  const double P = ap.P[i];
  const Poly t_one_bt = linear(0, 1) * linear(1, ap.b);
  const Poly up = linear(1, P) * linear(1, P);   // (1 + t·P)²
  const Poly off = linear(P, -1) * linear(P, -1);  // (P − t)²
  const Poly M = quadratic(ap.F - ap.Lm, 0, ap.F);
  Elimination el;
  el.m = ap.L * (up - off) - (2 * P) * (M * quadratic(1, 0, 1));
  el.n = ap.L * (t_one_bt * off - linear(-ap.b, 1) * up);
  el.p = el.n * el.n - (t_one_bt * linear(-ap.b, 1)) * (el.m * el.m);
  return el;
}

// The reversed polynomial, s^deg·P(1/s): its roots in s are the reciprocals of P's.
Poly reversed(const Poly& p_in) {
  const Poly p = trimmed(p_in);
  Poly r;
  r.deg = p.deg;
  for (int d = 0; d <= p.deg; ++d) r.c[static_cast<std::size_t>(d)] = p.c[static_cast<std::size_t>(p.deg - d)];
  return r;
}

// Every root of P with −1/b < t < 0: t on [max(−1, −1/b), 0] and, where b < 1, 1/t on [−1, −b].
std::vector<double> tilt_roots(const Poly& p, double b) {
  std::vector<double> out;
  out.reserve(2 * kMaxDegree + 2);
  const RootList inner = roots_by_signs(p, std::max(-1.0, -1 / b), 0);
  for (int k = 0; k < inner.n; ++k) out.push_back(inner.x[static_cast<std::size_t>(k)]);
  if (!(b < 1)) return out;
  const RootList outer = roots_by_signs(reversed(p), -1, -b);
  for (int k = 0; k < outer.n; ++k) {
    const double s = outer.x[static_cast<std::size_t>(k)];
    if (s > -1) out.push_back(1 / s);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Step 3. A root t closed: k from its linear form, τ by (τ), and the family's forward model of F,
// To, THS, Te and h (families.h, family_design), so that every quantity belongs together.
std::optional<FamilyDesign> design_of_root(Family family, const Aperture& ap, const Elimination& el, bool lm,
                                           double t, double F, double To, double h) {
  if (!(t != 0 && std::isfinite(t))) return std::nullopt;
  const double one_bt = 1 + ap.b * t;
  const double k = eval(el.n, t) / ((lm ? t * one_bt : 1.0) * eval(el.m, t));
  // The squaring of (K) brought in −k: the family's conic has k > 1 (hyperboloid) or k < −1
  // (ellipsoid).
  if (!(is_gregorian(family) ? k < -1 : k > 1)) return std::nullopt;
  // Te in (0, 90°), as every family's domain has it.
  const double tau = ap.w / (std::fabs(k) * one_bt);
  if (!(tau > 0 && tau < 1)) return std::nullopt;
  return family_design(family, F, To, 2 * std::atan(ap.x), 2 * std::atan(tau), h);
}

}  // namespace

bool compensated_closed_aperture(unsigned mask) {
  const unsigned aperture = bit(kDM) | bit(kF) | bit(kTHO);
  return mask == (aperture | bit(kDS)) || mask == (aperture | bit(kDISTM));
}

std::vector<FamilyDesign> compensated_closures(Family family, const std::array<Prescribed, 4>& given, double h) {
  std::array<double, kParamCount> v{};
  unsigned mask = 0;
  double scale = 0;
  for (const Prescribed& g : given) {
    mask |= bit(g.param);
    v[static_cast<std::size_t>(g.param)] = g.value;
    if (!param_info(g.param).angle) scale = std::max(scale, std::fabs(g.value));
  }
  if (!(scale > 0 && scale < kInf)) scale = 1;
  const auto at = [&](Param p) { return v[static_cast<std::size_t>(p)]; };
  const bool lm = (mask & bit(kDISTM)) != 0;
  Aperture ap{};
  ap.F = at(kF) / scale;
  ap.Ds = at(kDS) / scale;
  ap.Lm = at(kDISTM) / scale;
  const double Dm = at(kDM) / scale;
  const double To = at(kTHO);
  ap.T = std::tan(To / 2);
  // G1 for x, as families.cc solves it: the positive root without cancellation.
  const double B = 4 * ap.F * (1 + ap.T * ap.T);
  ap.x = 2 * Dm / (B + std::sqrt(B * B + 4 * Dm * Dm * ap.T * ap.T));
  ap.P = {(ap.T + ap.x) / (1 - ap.T * ap.x), (ap.T - ap.x) / (1 + ap.T * ap.x)};
  ap.b = (ap.P[0] + ap.P[1]) / 2;
  ap.w = (ap.P[0] - ap.P[1]) / 2;
  ap.s = 2 * ap.x / (1 + ap.x * ap.x);
  ap.L = 2 * ap.F * ap.P[1] - h / scale;
  const Param q = lm ? kDISTM : kDS;
  std::vector<FamilyDesign> out;
  const auto close = [&](const Elimination& el) {
    for (const double t : tilt_roots(el.p, ap.b)) {
      const auto design_at = [&](double y) { return design_of_root(family, ap, el, lm, y, at(kF), To, h); };
      if (const std::optional<FamilyDesign> d = polished_root(design_at, t, q, at(q))) out.push_back(*d);
    }
  };
  for (const std::size_t i : {std::size_t{0}, std::size_t{1}}) {
    if (lm) {
      close(eliminate_lm(ap, i));
      continue;
    }
    const double Y = 2 * ap.P[i] / (1 + ap.P[i] * ap.P[i]);
    const double ratio = ap.Ds * Y / ap.L;
    const double sin2 = 2 * ap.s * (1 - ap.x * ap.x) / (1 + ap.x * ap.x);  // sin 2·THS
    const double cos2 = 1 - 2 * ap.s * ap.s;
    // The two ratios merge where D vanishes (the chord its least for the aperture); rounding may
    // leave D a few ulp below zero there.
    double D = ratio * ratio - sin2 * sin2;
    if (D < 0 && D > -64 * std::numeric_limits<double>::epsilon() * ratio * ratio) D = 0;
    if (!(D >= 0)) continue;
    for (const double sign : {1.0, -1.0}) {
      // Both edges lie on one sheet, ρ of one sign, so r > 0; and edge i is the higher,
      // ρ_i·Y_i ≥ r·ρ_i·Y_j: r ≤ Y_i/Y_j for the hyperboloid (ρ > 0), r ≥ Y_i/Y_j for the
      // ellipsoid (ρ < 0), Y > 0 for both edges above the axis (To > THS). A margin of 1e-9 keeps
      // the edges equally high on both sides.
      const double r = cos2 + sign * std::sqrt(D);
      const double Yj = 2 * ap.P[1 - i] / (1 + ap.P[1 - i] * ap.P[1 - i]);
      const bool higher = is_gregorian(family) ? r * Yj >= Y * (1 - 1e-9) : r * Yj <= Y * (1 + 1e-9);
      if (r > 0 && higher) close(eliminate_ds(ap, i, r));
    }
  }
  return out;
}

}  // namespace ombrelta::complete_detail

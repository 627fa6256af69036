// Every family's forward model and complete solver. Steps:
//   1. the shape: everything To, THS and Te fix, per unit F or C;
//   2. the design: the shape scaled by F and closed by the margin h;
//   3. the physical domain;
//   4. the prescription's unknown angles and its residuals;
//   5. every root in one or two unknowns, by scans (the compensated families' sets that no
//      polynomial serves yet);
//   6. the designs of the roots: the eliminations into polynomials where there are some (the
//      classical Gregorian, complete/gregorian.cc; the compensated Dm F To Ds and Dm F To Lm,
//      complete/compensated.cc), the scans' roots otherwise.
#include "complete/families.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

#include "complete/compensated.h"
#include "complete/gregorian.h"

namespace ombrelta {

namespace {

using enum Param;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEps = std::numeric_limits<double>::epsilon();

constexpr unsigned bit(Param p) { return 1u << static_cast<unsigned>(p); }

// u(φ): the direction at φ from −x, turning towards +y.
Vec3 u_of(double phi) { return Vec3{-std::cos(phi), std::sin(phi), 0.0}; }

// ---------------------------------------------------------------------------------------------
// Step 1. The shape, from the half-angle tangents T = tan(To/2), x = tan(THS/2), τ = tan(Te/2).
// Everything below is rational in them, save three square roots: the solver's residuals call no
// elementary function but the square root (and the tangent of a scanned angle).
//
// The edges at F1: P± = tan((To ± THS)/2) = (T ± x)/(1 ∓ T·x) (the tangent of a sum), so the
// aperture runs from 2·F·P− to 2·F·P+. Dm/F = 2·(P+ − P−) = 4·x·(1 + T²)/(1 − T²·x²) (G1 in
// half-angle form, complete/eliminate.cc R1: no difference of nearly equal terms for a small THS);
// XCEN/F = P+ + P− = 2·T·(1 + x²)/(1 − T²·x²); the lower edge's ray at y_low/F = 2·P−.
//
// The family's k and t = tan(α/2).
//   - classical: the cone about the axis at F2 maps onto the cone about it at F1, ζ₁ = −k·ζ₂ on
//     the circle |ζ| = τ: x = |k|·τ, and α = To (t = T), β = 0.
//   - compensated: ζ_p = a·ζ_f + b (geometry/family.h), and the feed's edges ζ_f = ±τ land on the
//     aperture's edges P±, so |a| = (P+ − P−)/(2·τ) = x·(1 + T²)/((1 − T²·x²)·τ),
//     b = (P+ + P−)/2 = T·(1 + x²)/(1 − T²·x²), and a = −sign(k)·|a|
//     (a = −k·(1 + t²)/(1 + t²·k²): the Cassegrain's map turns the edges over, the Gregorian's
//     does not). The matrix [a b; 0 1] is, up to a factor, R(t)·diag(−k, 1)·R(c), R a rotation;
//     its singular values are therefore in the ratio |k| (rotations keep them), while their
//     product is |det| = |a| and the sum of their squares the squared Frobenius norm a² + b² + 1:
//       |k| + 1/|k| = (a² + b² + 1)/|a| = S,   |k| = (S + √((S − 2)(S + 2)))/2,
//     the root above 1 (the other, 1/|k|, would be a conic of negative eccentricity). Then t from
//     b·(1 + t²·k²) = t·(1 − k²), the quadratic b·k²·t² + (k² − 1)·t + b = 0: both roots are
//     negative (b > 0), their product 1/k²; the one whose a = −k·(1 + t²)/(1 + t²·k²) is the
//     prescribed one is taken (the other belongs to another affine map with the same b). The
//     roots are formed without cancellation, q = −((k² − 1) + √D)/2, t = q/(b·k²) or b/q.
//     α = 2·atan t and β = 2·atan(k·t) (the Mizuguchi condition).
//   e = (k + 1)/(k − 1), from k = (e + 1)/(e − 1).
//
// The conic's polar form about F1. A point P at the distance r1 from F1 whose ray leaves F1 at ψ
// from −x, that is ψ₁ = ψ − α from the axis F1 → F2: for the hyperboloid P = r1·u(ψ) and
// |P − F2|² = (r1 + 2·A)² gives r1² − 4·C·r1·cos ψ₁ + 4·C² = r1² + 4·A·r1 + 4·A², so
// r1 = C·(e² − 1)/(e·(1 + e·cos ψ₁)) with A = C/e; for the ellipsoid P = −r1·u(ψ) (the ray
// crossed F1) and (2·A − r1)² gives r1 = C·(1 − e²)/(e·(1 + e·cos ψ₁)). In both
//   P = C·ρ·u(ψ),   ρ = (e² − 1)/(e·(1 + e·cos ψ₁)),
// ρ < 0 for the ellipsoid placing P below the axis. In half angles, ζ₁ = tan(ψ₁/2) =
// (P − t)/(1 + t·P) at an edge (the tangent of a difference), cos ψ₁ = (1 − ζ₁²)/(1 + ζ₁²), so
//   ρ = (e² − 1)·(1 + ζ₁²) / (e·((1 + e) + (1 − e)·ζ₁²)),
// and u(ψ) = ((P² − 1), 2·P)/(1 + P²): an edge stands C·ρ·2·P/(1 + P²) above the axis.
//
// The chord: Ds = C·|ρ+·u+ − ρ−·u−|, the angle between u+ and u− being 2·THS:
//   |ρ+·u+ − ρ−·u−|² = ρ+² + ρ−² − 2·ρ+·ρ−·cos 2·THS = (ρ+ − ρ−)² + 4·ρ+·ρ−·sin² THS,
// the last form without cancellation, sin THS = 2·x/(1 + x²).
//
// The closure's height per unit C, g, so that h = y_low − C·g (each point of the subreflector and
// F2 scales with C about F1, the shape fixed):
//   - classical Gregorian: F2's height, g = 2·sin α = 4·t/(1 + t²);
//   - classical Cassegrain: the upper edge's height, ρ+·2·P+/(1 + P+²) (today's closure: the higher
//     edge for To < 90°, and the one today's solver measures beyond);
//   - compensated Cassegrain and Gregorian: the higher of the two edges.
// C = (y_low − h)/g. Along the axis F1 → F2 the paraboloid lies 2·F/(1 + cos α) = F·(1 + t²).
struct Tangents {
  double T = 0;    // tan(To/2)
  double x = 0;    // tan(THS/2)
  double tau = 0;  // tan(Te/2)
};

struct Shape {
  Tangents tan;
  double k = 0, e = 0, t = 0;
  double dm = 0;     // Dm / F
  double low = 0;    // y_low / F
  double xcen = 0;   // XCEN / F
  double g = 0;      // the closure's height per unit C
  double chord = 0;  // Ds / C
  double lm = 0;     // 1 + t²: F1 to the paraboloid along the axis, per unit F
};

// The root t of b·k²·t² + (k² − 1)·t + b = 0 with −k·(1 + t²)/(1 + t²·k²) = a.
double tilt_tangent(double k, double a, double b) {
  const double k2 = k * k;
  const double km = k2 - 1;
  const double D = std::max(0.0, km * km - 4 * b * b * k2);
  const double q = -0.5 * (km + std::sqrt(D));
  const double t1 = q / (b * k2);
  const double t2 = b / q;
  // a·(1 + t²·k²) + k·(1 + t²) vanishes for the prescribed a.
  const auto off = [&](double t) { return std::fabs(a * (1 + t * t * k2) + k * (1 + t * t)); };
  return off(t1) <= off(t2) ? t1 : t2;
}

Shape shape_of(Family family, const Tangents& tg) {
  Shape s;
  s.tan = tg;
  const double T = tg.T;
  const double x = tg.x;
  const double Tx = T * x;
  const double p_up = (T + x) / (1 - Tx);
  const double p_lo = (T - x) / (1 + Tx);
  const double across = 1 - Tx * Tx;  // 1 − T²·x²
  s.dm = 4 * x * (1 + T * T) / across;
  s.low = 2 * p_lo;
  s.xcen = 2 * T * (1 + x * x) / across;
  const double sign = is_gregorian(family) ? -1.0 : 1.0;  // the sign of k
  if (!is_compensated(family)) {
    s.k = sign * x / tg.tau;
    s.t = T;
  } else {
    const double a_abs = s.dm / (4 * tg.tau);
    const double b = s.xcen / 2;
    const double S = (a_abs * a_abs + b * b + 1) / a_abs;
    s.k = sign * 0.5 * (S + std::sqrt(std::max(0.0, (S - 2) * (S + 2))));
    s.t = tilt_tangent(s.k, -sign * a_abs, b);
  }
  const double e = s.e = (s.k + 1) / (s.k - 1);
  const double t = s.t;
  const auto rho = [&](double p) {
    const double z = (p - t) / (1 + t * p);
    const double z2 = z * z;
    return (e * e - 1) * (1 + z2) / (e * ((1 + e) + (1 - e) * z2));
  };
  const double rho_up = rho(p_up);
  const double rho_lo = rho(p_lo);
  const double sin_ths = 2 * x / (1 + x * x);
  const double d_rho = rho_up - rho_lo;
  s.chord = std::sqrt(d_rho * d_rho + 4 * rho_up * rho_lo * sin_ths * sin_ths);
  const double y_up = rho_up * 2 * p_up / (1 + p_up * p_up);
  const double y_lo = rho_lo * 2 * p_lo / (1 + p_lo * p_lo);
  switch (family) {
    case Family::kClassicalGregorian:
      s.g = 4 * t / (1 + t * t);
      break;
    case Family::kClassicalCassegrain:
      s.g = y_up;
      break;
    case Family::kCompensatedCassegrain:
    case Family::kCompensatedGregorian:
      s.g = std::max(y_up, y_lo);
      break;
  }
  s.lm = 1 + t * t;
  return s;
}

// The lengths of a shape at F and h.
struct Lengths {
  double DM, C, DS, DISTM;
};

Lengths lengths_of(const Shape& s, double F, double h) {
  Lengths l{};
  l.DM = F * s.dm;
  l.C = (F * s.low - h) / s.g;
  l.DS = l.C * s.chord;
  l.DISTM = F * s.lm - 2 * l.C;
  return l;
}

// ---------------------------------------------------------------------------------------------
// Step 2. The design of a shape at F and h, with its angles To, THS and Te.
FamilyDesign design_of(Family family, const Shape& s, double F, double h, double To, double THS, double Te) {
  FamilyDesign d;
  d.family = family;
  d.F = F;
  d.THO = To;
  d.THS = THS;
  d.THE = Te;
  d.H = h;
  d.ECC = s.e;
  d.ALPHA = is_compensated(family) ? 2 * std::atan(s.t) : To;
  d.BETA = is_compensated(family) ? 2 * std::atan(s.k * s.t) : 0.0;
  const Lengths l = lengths_of(s, F, h);
  d.DM = l.DM;
  d.C = l.C;
  d.A = d.C / s.e;
  d.DS = l.DS;
  d.DISTM = l.DISTM;
  d.XCEN = F * s.xcen;
  d.CLR = F * s.low - d.C * s.g;
  // F2 at height 2·C·sin α; the beam's cylinder has the axis y = XCEN and the radius Dm/2, so F2
  // (in the plane of symmetry) stands |y − XCEN| − Dm/2 outside it.
  d.F2_GAP = std::fabs(2 * d.C * std::sin(d.ALPHA) - d.XCEN) - d.DM / 2;
  return d;
}

}  // namespace

FamilyDesign family_design(Family family, double F, double To, double THS, double Te, double h) {
  const Tangents tg{std::tan(To / 2), std::tan(THS / 2), std::tan(Te / 2)};
  return design_of(family, shape_of(family, tg), F, h, To, THS, Te);
}

FamilyDesign family_design(const DoubleDesign& d) {
  return family_design(Family::kClassicalCassegrain, d.F, d.THO, d.THS, d.THE, d.H);
}

double param_value(const FamilyDesign& d, Param p) {
  switch (p) {
    case kDM:
      return d.DM;
    case kF:
      return d.F;
    case kTHO:
      return d.THO;
    case kDS:
      return d.DS;
    case kTHE:
      return d.THE;
    case kDISTM:
      return d.DISTM;
  }
  return kNaN;
}

std::array<Vec3, 2> subreflector_edges(const FamilyDesign& d) {
  const double e = d.ECC;
  const auto edge = [&](double psi) {
    const double rho = (e * e - 1) / (e * (1 + e * std::cos(psi - d.ALPHA)));
    return (d.C * rho) * u_of(psi);
  };
  return {edge(d.THO + d.THS), edge(d.THO - d.THS)};
}

Vec3 feed_point(const FamilyDesign& d) { return (2 * d.C) * u_of(d.ALPHA); }

Vec3 feed_axis(const FamilyDesign& d) {
  return Vec3{std::cos(d.ALPHA + d.BETA), -std::sin(d.ALPHA + d.BETA), 0.0};
}

// The horn's shadow along x. Its rim, F2 + (horn/2)·(cos t·w + sin t·z) with w = z × f the
// in-plane unit vector square to the feed axis f = (cos(α + β), −sin(α + β), 0), so
// w = (sin(α + β), cos(α + β), 0), falls on the ellipse (y_F2 + a_y·cos t, (horn/2)·sin t),
// a_y = (horn/2)·|cos(α + β)| ≤ horn/2. Two convex regions, the shadow E and the aperture circle K
// of centre c and radius R, stand apart by dist(c, E) − R when that is positive, and E reaches
// R − dist(c, E) into K otherwise: the signed gap is dist(c, E) − R either way. The squared distance
// from c = (XCEN, 0) to the rim point t is, with δ = y_F2 − XCEN and u = cos t,
//   (δ + a_y·u)² + (horn/2)²·(1 − u²) = δ² + (horn/2)² + 2·δ·a_y·u + (a_y² − (horn/2)²)·u²,
// concave in u (a_y ≤ horn/2), so least at u = ±1: the rim point on the plane of symmetry nearer
// to c, |δ| − a_y from it; c lies inside E when |δ| < a_y. So dist(c, E) = max(0, |δ| − a_y).
double horn_gap(const FamilyDesign& d, double horn) {
  const double delta = 2 * d.C * std::sin(d.ALPHA) - d.XCEN;
  const double a_y = horn / 2 * std::fabs(std::cos(d.ALPHA + d.BETA));
  return std::max(0.0, std::fabs(delta) - a_y) - d.DM / 2;
}

// ---------------------------------------------------------------------------------------------
// Step 3. The physical domain.
//
// Beyond the classical Cassegrain's conditions (geometry/forward.h) two follow from the conics:
//   - the rim on the conic. The hyperboloid's sheet around F1 is where ρ > 0, 1 + e·cos(ψ − α) > 0
//     (with ρ < 0 the point would lie on the other sheet, around F2, whose rays leave away from
//     F1); in the classical family ψ − α = ±THS < 90° keeps it. The ellipsoid's part beyond F1 is
//     where the point P = C·ρ·u(ψ) lies on the far side of F1 from F2, P·u(α) < 0, that is
//     cos(ψ − α) > 0 (ρ < 0).
//   - in front of the main reflector: each edge P inside the paraboloid, |P| < P_x + 2·F (nearer
//     F1 than the directrix x = −2·F), so that its ray meets the paraboloid after it.
std::string_view family_rule(Family family, FamilyPhysical c) {
  using enum FamilyPhysical;
  switch (c) {
    case kFinite:
      return "every quantity finite";
    case kFPositive:
      return "F > 0";
    case kDmPositive:
      return "Dm > 0";
    case kDsPositive:
      return "Ds > 0";
    case kTeInRange:
      return "0 < Te < 90 deg";
    case kTeBelowThs:
      return "Te < THS";
    case kThsBelowTo:
      return "0 < THS < To";
    case kSumBelow180:
      return "To + THS < 180 deg";
    case kConic:
      return is_gregorian(family) ? "0 < ECC < 1" : "ECC > 1";
    case kCPositive:
      return family == Family::kCompensatedGregorian
                 ? "C > 0 (the margin above the lower edge's height, 2 F tan((To - THS)/2))"
                 : "C > 0";
    case kRimOnConic:
      return is_gregorian(family) ? "the subreflector beyond F1"
                                  : "the subreflector on the hyperboloid's sheet around F1";
    case kInsideParaboloid:
      return "the subreflector in front of the main reflector";
    case kLmPositive:
      return "Lm > 0";
  }
  return "";
}

std::vector<FamilyPhysical> family_failures(const FamilyDesign& d) {
  using enum FamilyPhysical;
  std::vector<FamilyPhysical> failed;
  const std::array<double, 15> all{d.DM, d.F, d.THO, d.DS, d.THE, d.DISTM, d.THS, d.ECC,
                                   d.C, d.A, d.ALPHA, d.BETA, d.CLR, d.XCEN, d.F2_GAP};
  if (!std::ranges::all_of(all, [](double v) { return std::isfinite(v); })) failed.push_back(kFinite);
  const auto check = [&](bool holds, FamilyPhysical c) {
    if (!holds) failed.push_back(c);
  };
  const bool gregorian = is_gregorian(d.family);
  check(d.F > 0, kFPositive);
  check(d.DM > 0, kDmPositive);
  check(d.THE > 0 && d.THE < kPi / 2, kTeInRange);
  if (!is_compensated(d.family)) check(d.THE < d.THS, kTeBelowThs);
  check(d.THS > 0 && d.THS < d.THO, kThsBelowTo);
  check(d.THO + d.THS < kPi, kSumBelow180);
  check(gregorian ? (d.ECC > 0 && d.ECC < 1) : d.ECC > 1, kConic);
  check(d.C > 0, kCPositive);
  check(d.DS > 0, kDsPositive);
  bool on_conic = true;
  for (const double psi : {d.THO + d.THS, d.THO - d.THS}) {
    const double c = std::cos(psi - d.ALPHA);
    on_conic = on_conic && (gregorian ? c > 0 : 1 + d.ECC * c > 0);
  }
  check(on_conic, kRimOnConic);
  bool inside = true;
  for (const Vec3& p : subreflector_edges(d)) inside = inside && norm(p) < p.x + 2 * d.F;
  check(inside, kInsideParaboloid);
  check(d.DISTM > 0, kLmPositive);
  return failed;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Step 4. The unknowns and the residuals.
//
// The free coordinates q in (0, 1), in the order THS, To, Te (those not given or fixed):
//   - Dm and F both given tie To and THS by G1 in half-angle form (complete/eliminate.cc, R1),
//     Dm·(1 − T²·x²) = 4·F·x·(1 + T²), x = tan(THS/2), T = tan(To/2): x is the positive root of
//     Dm·T²·x² + 4·F·(1 + T²)·x − Dm = 0, x = 2·Dm/(4·F·(1 + T²) + √(16·F²·(1 + T²)² + 4·Dm²·T²))
//     (no cancellation), a smooth function of To. When To is not given it runs from where that THS
//     equals To (T = x in R1: Dm·T² + 4·F·T − Dm = 0, T = 2·Dm/(4·F + √(16·F² + 4·Dm²))) to 180°,
//     the scan crowding towards a design whose lower edge lies near the axis. (The
//     other way round, T from x, has a square root that vanishes where To does, and a design with
//     To just above THS would crowd into the end of x's range.)
//   - THS otherwise over (0, 90°), or (0, min(To, 180° − To)) with To given;
//   - To over (THS, 180° − THS);
//   - Te over (0, THS) in a classical family (|k| > 1), (0, 90°) in a compensated one.
// F, when not given, from the first given length, each being affine in F at a fixed shape:
//   Dm = F·dm;  Ds = C·chord with C = (F·low − h)/g;  Lm = F·lm − 2·C = F·(lm − 2·low/g) + 2·h/g.
// The residuals: each other given length, relative to its own size (Lm to the paraboloid's
// distance F·lm it is a difference from, as today's solver compares it).
struct Problem {
  Family family;
  unsigned mask = 0;
  std::array<double, kParamCount> v{};
  double h = 0;
  double T = 0;    // tan(To/2) where To is given
  double tau = 0;  // tan(Te/2) where Te is given
  double To_lo = 0;  // with Dm and F given: the To at which G1's THS equals To
  bool has(Param p) const { return (mask & bit(p)) != 0; }
  double operator[](Param p) const { return v[static_cast<std::size_t>(p)]; }
  bool tie() const { return has(kDM) && has(kF); }
  bool ths_free() const { return !tie(); }
  bool to_free() const { return !has(kTHO); }
  bool te_free() const { return !has(kTHE); }
  int dimension() const { return (ths_free() ? 1 : 0) + (to_free() ? 1 : 0) + (te_free() ? 1 : 0); }
};

// A shape at the free coordinates and its angles (THS not a number where G1 gives it: the arc
// tangent is taken only for a design that is written).
struct At {
  Shape s;
  double To = kNaN, THS = kNaN, Te = kNaN;
};

// The shape at the free coordinates q, or none outside the domain.
std::optional<At> shape_at(const Problem& pr, const double* q) {
  int i = 0;
  At at;
  Tangents tg;
  if (pr.has(kTHO)) {
    at.To = pr[kTHO];
  } else if (pr.tie()) {
    at.To = pr.To_lo + q[i++] * (kPi - pr.To_lo);
  }
  if (pr.tie()) {
    tg.T = pr.has(kTHO) ? pr.T : std::tan(at.To / 2);
    const double B = 4 * pr[kF] * (1 + tg.T * tg.T);
    tg.x = 2 * pr[kDM] / (B + std::sqrt(B * B + 4 * pr[kDM] * pr[kDM] * tg.T * tg.T));
  } else if (pr.has(kTHO)) {
    tg.T = pr.T;
    at.THS = q[i++] * std::min(at.To, kPi - at.To);
    tg.x = std::tan(at.THS / 2);
  } else {
    at.THS = q[i++] * (kPi / 2);
    at.To = at.THS + q[i++] * (kPi - 2 * at.THS);
    tg.x = std::tan(at.THS / 2);
    tg.T = std::tan(at.To / 2);
  }
  if (pr.te_free()) {
    // Te < THS in a classical family: τ < x.
    at.Te = q[i++] * (is_compensated(pr.family) ? kPi / 2 : 2 * std::atan(tg.x));
    tg.tau = std::tan(at.Te / 2);
  } else {
    at.Te = pr[kTHE];
    tg.tau = pr.tau;
  }
  if (!(tg.x > 0 && tg.T > 0 && tg.tau > 0)) return std::nullopt;
  at.s = shape_of(pr.family, tg);
  return at;
}

// F of the shape from the prescription.
double scale_of(const Problem& pr, const Shape& s) {
  if (pr.has(kF)) return pr[kF];
  if (pr.has(kDM)) return pr[kDM] / s.dm;
  if (pr.has(kDS)) return (pr[kDS] / s.chord * s.g + pr.h) / s.low;
  return (pr[kDISTM] - 2 * pr.h / s.g) / (s.lm - 2 * s.low / s.g);
}

// The parameters whose residuals are solved: the given lengths that neither F's value nor the tie
// imposes.
std::array<Param, 2> residual_params(const Problem& pr, int& n) {
  std::array<Param, 2> out{};
  n = 0;
  bool scale_used = pr.has(kF);
  for (const Param p : {kDM, kDS, kDISTM}) {
    if (!pr.has(p)) continue;
    if (p == kDM && pr.tie()) continue;
    if (!scale_used) {
      scale_used = true;
      continue;
    }
    out[static_cast<std::size_t>(n++)] = p;
  }
  return out;
}

// The size a prescribed value is compared at: Lm at the paraboloid's distance F·(1 + t²) it is
// the difference of (with 2·C), as today's solver compares it; an angle in radians.
double size_of(const Problem& pr, double F, double t, Param p) {
  if (p == kDISTM) return std::fabs(pr[p]) + F * (1 + t * t);
  if (p == kTHO || p == kTHE) return 1.0;
  return std::fabs(pr[p]);
}

double mismatch(const Problem& pr, const FamilyDesign& d, Param p) {
  const double t = std::tan(d.ALPHA / 2);
  return (param_value(d, p) - pr[p]) / size_of(pr, d.F, t, p);
}

struct Evaluation {
  bool ok = false;
  std::array<double, 2> r{};
};

Evaluation evaluate(const Problem& pr, const std::array<Param, 2>& res, int n, const double* q) {
  Evaluation ev;
  const std::optional<At> at = shape_at(pr, q);
  if (!at) return ev;
  const double F = scale_of(pr, at->s);
  const Lengths l = lengths_of(at->s, F, pr.h);
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Param p = res[k];
    const double v = p == kDM ? l.DM : p == kDS ? l.DS : l.DISTM;
    ev.r[k] = (v - pr[p]) / size_of(pr, F, at->s.t, p);
    if (!std::isfinite(ev.r[k])) return ev;
  }
  ev.ok = true;
  return ev;
}

// ---------------------------------------------------------------------------------------------
// Step 5. Every root.
//
// The scan's points crowd towards the ends, q_j = (1 − cos(π·j/n))/2, where a design with a
// small angle lives and where the residuals have their poles. The ends themselves are sampled
// too: where the domain's end is no pole (To = THS: the lower edge on the axis, a margin's
// closure still finite) a design just inside it is bracketed from there. Between each end and
// its first step (about 1e-4 for n = 160, 6e-4 for n = 64) points at every other decade from
// 1e-5 on (every decade for the 1-D scan) come closer to the end: a design whose lower edge
// lies within a few hundredths of a degree of the axis sits in that first step, beside the
// closure's pole in the compensated Gregorian.
double scan_point(int j, int n) { return 0.5 * (1 - std::cos(kPi * j / n)); }

std::vector<double> scan_points(int n, int last_decade, int decade_step) {
  std::vector<double> p;
  std::vector<double> near;  // 10^−k, ascending
  for (int k = last_decade; k >= 5; k -= decade_step) near.push_back(std::pow(10.0, -k));
  p.push_back(0);
  p.insert(p.end(), near.begin(), near.end());
  for (int j = 1; j < n; ++j) p.push_back(scan_point(j, n));
  for (std::size_t i = near.size(); i-- > 0;) p.push_back(1 - near[i]);
  p.push_back(1);
  return p;
}

// The 1-D scan's points (every decade from 1e-14 to 1e-5 at each end), computed once.
const std::vector<double>& scan1_points() {
  static const std::vector<double> points = scan_points(kScan1, 14, 1);
  return points;
}

// The root of f in [a, b], f(a) = fa and f(b) = fb of opposite signs: secant steps of the
// Illinois variant (an end that stays twice has its value halved, so that both ends close in,
// superlinearly), a bisection in place of a step after four that did not halve the bracket; to
// where a step moves the estimate by 4 ulp or less, or the bracket holds no double between its
// ends.
template <class Fn>
double refine(const Fn& f, double a, double b, double fa, double fb) {
  int side = 0;
  int slow = 0;
  double width = b - a;
  double last = kNaN;
  for (int k = 0; k < 200; ++k) {
    double x = (a * fb - b * fa) / (fb - fa);
    if (slow >= 4 || !(x > a && x < b)) {
      x = 0.5 * (a + b);
      slow = 0;
    }
    if (x <= a || x >= b) return x;
    if (std::fabs(x - last) <= 4 * kEps * std::fabs(x)) return x;
    last = x;
    const double fx = f(x);
    if (fx == 0 || std::isnan(fx)) return x;
    if ((fx < 0) == (fa < 0)) {
      a = x;
      fa = fx;
      if (side == -1) fb *= 0.5;
      side = -1;
    } else {
      b = x;
      fb = fx;
      if (side == 1) fa *= 0.5;
      side = 1;
    }
    if (b - a <= 0.5 * width) {
      width = b - a;
      slow = 0;
    } else {
      ++slow;
    }
    if (b - a <= 2 * kEps * std::max(std::fabs(a), std::fabs(b))) return 0.5 * (a + b);
  }
  return 0.5 * (a + b);
}

// The least of s·f on [a, b] by golden section, for a sample that is a local minimum of |f|;
// it stops at the first point where s·f is not positive (the pair is then split there), or where
// the bracket has shrunk to 1e-7 of its width: two roots closer than that (1e-9 of the domain or
// less) are one double root to the accuracy a design is given back at.
template <class Fn>
double golden_minimum(const Fn& f, double a, double b, double s) {
  const double r = (std::sqrt(5.0) - 1) / 2;
  const double tolerance = 1e-7 * (b - a);
  double x1 = b - r * (b - a);
  double x2 = a + r * (b - a);
  double f1 = s * f(x1);
  double f2 = s * f(x2);
  // At most 100 steps: near q = 1 a bracket of a few ulp no longer shrinks.
  for (int step = 0; step < 100 && b - a > tolerance && f1 > 0 && f2 > 0; ++step) {
    if (f1 < f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - r * (b - a);
      f1 = s * f(x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + r * (b - a);
      f2 = s * f(x2);
    }
  }
  return f1 < f2 ? x1 : x2;
}

// Every root of f on (0, 1).
template <class Fn>
std::vector<double> roots_1d(const Fn& f) {
  const std::vector<double>& q = scan1_points();
  const int n = static_cast<int>(q.size()) - 1;
  std::vector<double> v(q.size());
  for (int j = 0; j <= n; ++j) v[static_cast<std::size_t>(j)] = f(q[static_cast<std::size_t>(j)]);
  std::vector<double> out;
  for (int j = 0; j <= n; ++j) {
    const auto at = static_cast<std::size_t>(j);
    const double vj = v[at];
    if (std::isnan(vj)) continue;
    if (vj == 0) {
      out.push_back(q[at]);
      continue;
    }
    if (j < n && !std::isnan(v[at + 1]) && v[at + 1] != 0 && (vj < 0) != (v[at + 1] < 0)) {
      out.push_back(refine(f, q[at], q[at + 1], vj, v[at + 1]));
    }
    // A close pair: |f| least here, of one sign with both neighbours.
    if (j > 0 && j < n && !std::isnan(v[at - 1]) && !std::isnan(v[at + 1]) &&
        (v[at - 1] < 0) == (vj < 0) && (v[at + 1] < 0) == (vj < 0) &&
        std::fabs(vj) < std::fabs(v[at - 1]) && std::fabs(vj) < std::fabs(v[at + 1])) {
      const double s = vj < 0 ? -1.0 : 1.0;
      const double m = golden_minimum(f, q[at - 1], q[at + 1], s);
      const double fm = f(m);
      if (!std::isnan(fm) && s * fm <= 0) {
        if (fm == 0) {
          out.push_back(m);
        } else {
          out.push_back(refine(f, q[at - 1], m, v[at - 1], fm));
          out.push_back(refine(f, m, q[at + 1], fm, v[at + 1]));
        }
      }
    }
  }
  return out;
}

bool in_unit_interval(double v) { return v > 0 && v < 1; }

// Newton's method on two residuals from q, with a Jacobian of forward differences; a step is
// halved while it leaves (0, 1)² or does not lower the residual. A start that has not come within
// 1e-3 after 8 steps, or stalls, was no solution's (a cell across a pole): none.
std::optional<std::array<double, 2>> newton_2d(const Problem& pr, const std::array<Param, 2>& res,
                                               std::array<double, 2> q) {
  Evaluation ev = evaluate(pr, res, 2, q.data());
  if (!ev.ok) return std::nullopt;
  const auto size = [](const Evaluation& e) { return std::max(std::fabs(e.r[0]), std::fabs(e.r[1])); };
  for (int it = 0; it < 24; ++it) {
    if (size(ev) <= 4 * kEps) return q;
    if (it == 8 && size(ev) > 1e-3) return std::nullopt;
    std::array<std::array<double, 2>, 2> J{};
    for (std::size_t c = 0; c < 2; ++c) {
      std::array<double, 2> qp = q;
      const double step = (q[c] < 0.5 ? 1 : -1) * 1e-8 * std::max(1e-4, std::min(q[c], 1 - q[c]));
      qp[c] += step;
      const Evaluation ep = evaluate(pr, res, 2, qp.data());
      if (!ep.ok) return std::nullopt;
      J[0][c] = (ep.r[0] - ev.r[0]) / step;
      J[1][c] = (ep.r[1] - ev.r[1]) / step;
    }
    const double det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
    if (!(det != 0) || !std::isfinite(det)) return std::nullopt;
    const std::array<double, 2> dq{(J[1][1] * ev.r[0] - J[0][1] * ev.r[1]) / det,
                                   (J[0][0] * ev.r[1] - J[1][0] * ev.r[0]) / det};
    bool moved = false;
    for (int half = 0; half < 12 && !moved; ++half) {
      const double lambda = std::ldexp(1.0, -half);
      const std::array<double, 2> next{q[0] - lambda * dq[0], q[1] - lambda * dq[1]};
      if (!in_unit_interval(next[0]) || !in_unit_interval(next[1])) continue;
      const Evaluation en = evaluate(pr, res, 2, next.data());
      if (en.ok && size(en) < size(ev)) {
        moved = next != q;
        q = next;
        ev = en;
      }
    }
    if (!moved) break;
  }
  return size(ev) <= 1e-10 ? std::optional(q) : std::nullopt;
}

// Every solution of two residuals on (0, 1)²: the grid's candidate cells, each solved by Newton.
std::vector<std::array<double, 2>> roots_2d(const Problem& pr, const std::array<Param, 2>& res, int n) {
  // Every other decade from 1e-11 to 1e-5 at each end.
  const std::vector<double> q = scan_points(n, 11, 2);
  const std::size_t N = q.size();
  std::vector<Evaluation> grid(N * N);
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      const std::array<double, 2> at{q[i], q[j]};
      grid[i * N + j] = evaluate(pr, res, 2, at.data());
    }
  }
  std::vector<std::array<double, 2>> out;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    for (std::size_t j = 0; j + 1 < N; ++j) {
      const std::array<const Evaluation*, 4> corner{&grid[i * N + j], &grid[(i + 1) * N + j],
                                                    &grid[i * N + j + 1], &grid[(i + 1) * N + j + 1]};
      if (!std::ranges::all_of(corner, [](const Evaluation* e) { return e->ok; })) continue;
      bool both = true;
      for (std::size_t r = 0; r < 2; ++r) {
        bool neg = false;
        bool pos = false;
        for (const Evaluation* e : corner) {
          neg = neg || e->r[r] <= 0;
          pos = pos || e->r[r] >= 0;
        }
        both = both && neg && pos;
      }
      if (!both) continue;
      const std::optional<std::array<double, 2>> root =
          newton_2d(pr, res, {0.5 * (q[i] + q[i + 1]), 0.5 * (q[j] + q[j + 1])});
      if (root) out.push_back(*root);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Step 6. The designs of the roots.

Problem problem_of(const FamilyPrescription& p) {
  Problem pr{p.family};
  for (const Prescribed& g : p.given) {
    pr.v[static_cast<std::size_t>(g.param)] = g.value;
    pr.mask |= bit(g.param);
  }
  pr.h = p.h.value_or(0.0);
  pr.T = std::tan(pr[kTHO] / 2);
  pr.tau = std::tan(pr[kTHE] / 2);
  // T = x in R1: Dm·T² + 4·F·T − Dm = 0, its positive root without cancellation.
  const double root = std::sqrt(16 * pr[kF] * pr[kF] + 4 * pr[kDM] * pr[kDM]);
  pr.To_lo = 2 * std::atan(2 * pr[kDM] / (4 * pr[kF] + root));
  return pr;
}

bool gives_back(const Problem& pr, const FamilyDesign& d) {
  return std::ranges::all_of(kParams, [&](const ParamInfo& info) {
    return !pr.has(info.param) || std::fabs(mismatch(pr, d, info.param)) <= 1e-9;
  });
}

std::optional<FamilyDesign> design_at(const Problem& pr, const double* q) {
  const std::optional<At> at = shape_at(pr, q);
  if (!at) return std::nullopt;
  const double THS = std::isnan(at->THS) ? 2 * std::atan(at->s.tan.x) : at->THS;
  return design_of(pr.family, at->s, scale_of(pr, at->s), pr.h, at->To, THS, at->Te);
}

// Every design of the roots that gives back the prescription, physical or not: the
// eliminations' closures where a polynomial serves the set, the scans' roots otherwise.
std::vector<FamilyDesign> candidates(const Problem& pr) {
  std::vector<FamilyDesign> out;
  const bool gregorian = pr.family == Family::kClassicalGregorian;
  if (gregorian || (is_compensated(pr.family) && complete_detail::compensated_closed_aperture(pr.mask))) {
    std::array<Prescribed, 4> given{};
    std::size_t n = 0;
    for (const ParamInfo& info : kParams) {
      if (pr.has(info.param)) given[n++] = {info.param, pr[info.param]};
    }
    const std::vector<FamilyDesign> closures = gregorian ? complete_detail::gregorian_closures(given, pr.h)
                                                         : complete_detail::compensated_closures(pr.family, given, pr.h);
    std::copy_if(closures.begin(), closures.end(), std::back_inserter(out),
                 [&](const FamilyDesign& d) { return gives_back(pr, d); });
    return out;
  }
  int n = 0;
  const std::array<Param, 2> res = residual_params(pr, n);
  const auto keep = [&](const double* q) {
    const std::optional<FamilyDesign> d = design_at(pr, q);
    if (d && gives_back(pr, *d)) out.push_back(*d);
  };
  switch (pr.dimension()) {
    case 0:
      keep(nullptr);
      break;
    case 1: {
      const auto f = [&](double x) {
        const Evaluation ev = evaluate(pr, res, 1, &x);
        return ev.ok ? ev.r[0] : kNaN;
      };
      for (const double x : roots_1d(f)) keep(&x);
      break;
    }
    default:
      for (const std::array<double, 2>& q : roots_2d(pr, res, kScan2)) keep(q.data());
      break;
  }
  return out;
}

// The condition a prescribed value fails on its own (a length not positive, an angle outside the
// range of any physical design of the family), if any.
std::optional<FamilyPhysical> own_failure(const Problem& pr) {
  using enum FamilyPhysical;
  const auto length_bad = [&](Param p) { return pr.has(p) && !(pr[p] > 0 && std::isfinite(pr[p])); };
  if (length_bad(kF)) return kFPositive;
  if (length_bad(kDM)) return kDmPositive;
  if (pr.has(kTHE) && !(pr[kTHE] > 0 && pr[kTHE] < kPi / 2)) return kTeInRange;
  if (pr.has(kTHO) && !(pr[kTHO] > 0)) return kThsBelowTo;
  if (pr.has(kTHO) && !(pr[kTHO] < kPi)) return kSumBelow180;
  if (length_bad(kDS)) return kDsPositive;
  if (length_bad(kDISTM)) return kLmPositive;
  if (!std::isfinite(pr.h)) return kFinite;
  return std::nullopt;
}

bool before(const FamilyDesign& a, const FamilyDesign& b) {
  return a.THS != b.THS ? a.THS < b.THS : a.THO < b.THO;
}

}  // namespace

std::string why_not_fixed(Family family, std::span<const Param> params) {
  if (family == Family::kClassicalCassegrain) return why_not_fixed(params);
  unsigned mask = 0;
  for (const Param p : params) {
    if ((mask & bit(p)) != 0) return std::string(param_info(p).symbol) + " is given twice";
    mask |= bit(p);
  }
  if (params.size() != 4) return "four parameters are needed, " + std::to_string(params.size()) + " given";
  if (family == Family::kClassicalGregorian && mask == (bit(kDM) | bit(kF) | bit(kTHO) | bit(kDISTM))) {
    return "Dm, F and To fix Lm in the classical Gregorian (THS by G1, then C by F2's margin): "
           "prescribe Ds or Te instead of one of them";
  }
  return {};
}

FamilySolution solve_family(const FamilyPrescription& p) {
  FamilySolution out;
  const std::array<Param, 4> params{p.given[0].param, p.given[1].param, p.given[2].param, p.given[3].param};
  out.why = why_not_fixed(p.family, params);
  if (!out.why.empty()) return out;
  if (p.family == Family::kCompensatedGregorian && !p.h) {
    out.why =
        "the compensated Gregorian has nothing in the beam to fix its scale: give the margin h, the "
        "subreflector's clearance below the beam";
    return out;
  }
  if (p.family == Family::kClassicalCassegrain) {
    Prescription classical{p.given, p.h.value_or(0.0)};
    for (const DoubleDesign& d : solve_any(classical)) out.designs.push_back(family_design(d));
    if (out.designs.empty()) out.why = explain(classical).why;
    return out;
  }
  const Problem pr = problem_of(p);
  if (const std::optional<FamilyPhysical> own = own_failure(pr)) {
    out.why = std::string(family_rule(p.family, *own)) + " fails";
    return out;
  }
  std::vector<FamilyDesign> others;
  for (const FamilyDesign& d : candidates(pr)) {
    (family_failures(d).empty() ? out.designs : others).push_back(d);
  }
  std::sort(out.designs.begin(), out.designs.end(), before);
  const auto same = [](const FamilyDesign& a, const FamilyDesign& b) {
    return std::fabs(a.THS - b.THS) <= 1e-11 && std::fabs(a.THO - b.THO) <= 1e-11 &&
           std::fabs(a.THE - b.THE) <= 1e-11;
  };
  out.designs.erase(std::unique(out.designs.begin(), out.designs.end(), same), out.designs.end());
  if (!out.designs.empty()) return out;
  // The candidate nearest to a design: the fewest failed conditions, then the latest first one.
  std::optional<FamilyPhysical> first;
  std::size_t best = kFamilyPhysicalCount + 1;
  for (const FamilyDesign& d : others) {
    const std::vector<FamilyPhysical> failed = family_failures(d);
    if (failed.size() < best || (failed.size() == best && failed.front() > *first)) {
      best = failed.size();
      first = failed.front();
    }
  }
  out.why = first ? std::string(family_rule(p.family, *first)) + " fails"
                  : std::string("no THS in (0, 90 deg) closes the relations");
  return out;
}

// ---------------------------------------------------------------------------------------------
// Where a prescription without a design would have one: each value scanned over its domain,
// every change between a value with designs and one without bisected.

namespace {

bool feasible(FamilyPrescription p, std::size_t i, double v) {
  p.given[i].value = v;
  return !solve_family(p).designs.empty();
}

// The end between a value `out` without designs and `in` with: bisection (geometric for a
// length) until the two are within 1e-13 relative; the end with designs is returned.
double edge(const FamilyPrescription& p, std::size_t i, double out, double in, bool length) {
  for (int k = 0; k < 200; ++k) {
    const double mid = length ? std::sqrt(out * in) : 0.5 * (out + in);
    if (mid == out || mid == in || std::fabs(in - out) <= 1e-13 * std::fabs(in)) break;
    (feasible(p, i, mid) ? in : out) = mid;
  }
  return in;
}

FeasibleRange feasible_range(const FamilyPrescription& p, std::size_t i) {
  const Param param = p.given[i].param;
  const bool angle = param_info(param).angle;
  FeasibleRange range{param, {}};
  const double top = param == kTHO ? kPi : kPi / 2;  // an angle's domain: (0, top)
  double smallest = std::numeric_limits<double>::infinity();
  double largest = 0;
  for (const Prescribed& g : p.given) {
    if (!param_info(g.param).angle && g.value > 0 && std::isfinite(g.value)) {
      smallest = std::min(smallest, g.value);
      largest = std::max(largest, g.value);
    }
  }
  if (largest == 0) smallest = largest = 1;
  const auto at = [&](int j) {
    const double t = static_cast<double>(j) / (kFeasibleScan - 1);
    return angle ? top * (j + 1) / (kFeasibleScan + 1) : 1e-4 * smallest * std::pow(1e8 * largest / smallest, t);
  };
  bool inside = false;
  Interval cur{};
  for (int j = 0; j < kFeasibleScan; ++j) {
    const double v = at(j);
    const bool f = feasible(p, i, v);
    if (f && !inside) {
      cur = Interval{0, angle ? top : std::numeric_limits<double>::infinity(), true, true};
      if (j > 0) {
        cur.lo = edge(p, i, at(j - 1), v, !angle);
        cur.lo_bound = false;
      }
      inside = true;
    } else if (!f && inside) {
      cur.hi = edge(p, i, v, at(j - 1), !angle);
      cur.hi_bound = false;
      range.intervals.push_back(cur);
      inside = false;
    }
  }
  if (inside) range.intervals.push_back(cur);
  return range;
}

}  // namespace

std::vector<FeasibleRange> feasible_ranges(const FamilyPrescription& p) {
  std::vector<FeasibleRange> out;
  for (std::size_t i = 0; i < 4; ++i) out.push_back(feasible_range(p, i));
  return out;
}

}  // namespace ombrelta

// The tracer of reflectors.h: each meeting in closed form from the surface's definition, each
// reflection by the mirror law.
#include "antenna/reflectors.h"

namespace ombrelta::antenna {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Vec3 kNowhere{kNaN, kNaN, kNaN};
constexpr Vec3 kZ{0.0, 0.0, 1.0};
constexpr Vec3 kX{1.0, 0.0, 0.0};

// Mirror images of a direction and of a field vector at a surface of normal n (of any length:
// n/|n| is the unit normal, so the factors divide by n·n). A direction keeps its tangential part
// and turns its normal part, d' = d − 2(n·d)n; the field of a perfect conductor's reflection does
// the opposite (its tangential part cancels on the surface), the direction's image negated:
// E' = 2(n·E)n − E. Both keep their length.
Vec3 reflect_direction(const Vec3& d, const Vec3& n) { return d - (2.0 * dot(n, d) / dot(n, n)) * n; }
Vec3 reflect_field(const Vec3& e, const Vec3& n) { return (2.0 * dot(n, e) / dot(n, n)) * n - e; }

}  // namespace

Reflectors reflectors(const DoubleDesign& d) {
  Reflectors r;
  r.F = d.F;
  r.C = d.C;
  r.A = d.A;
  r.s = Vec3{-std::cos(d.THO), std::sin(d.THO), 0.0};
  r.F2 = (2.0 * d.C) * r.s;
  return r;
}

Vec3 feed_axis(const Reflectors& r, double tilt) {
  // The untilted axis is −s, at THO from +x on the side of −y; a tilt towards the paraboloid axis
  // (further to −y) takes THO + tilt.
  const double tho = std::atan2(r.s.y, -r.s.x);
  return Vec3{std::cos(tho + tilt), -std::sin(tho + tilt), 0.0};
}

Vec3 cone_direction(const Vec3& axis, double theta, double phi) {
  const Vec3 u = cross(kZ, axis);
  return std::cos(theta) * axis + std::sin(theta) * (std::cos(phi) * u + std::sin(phi) * kZ);
}

Vec3 ludwig3_copolar(const Vec3& a, const Vec3& p, const Vec3& d) {
  return p - (dot(d, p) / (1.0 + dot(d, a))) * (d + a);
}

TracedRay3 trace_ray(const Reflectors& r, const Vec3& d, const Vec3& e, const Vec3& e2) {
  TracedRay3 t;
  t.sr_point = t.mr_point = t.out = t.field = t.field2 = kNowhere;

  // 1. The subreflector. A point P = F2 + ρ·d of the sheet around F1 has |P − F1| = ρ − 2·A.
  //    With w = F2 − F1 = 2·C·s: |w + ρ·d|² = (ρ − 2·A)², so ρ² + 2ρ(w·d) + 4C² = ρ² − 4Aρ + 4A²
  //    and ρ = 2(C² − A²) / (−(w·d) − 2·A) = (C² − A²) / (C·cos θ − A), θ the angle of d from the
  //    line F2 → F1 (cos θ = −s·d). The sheet is met, at a positive distance, only where
  //    C·cos θ > A: a ray at the asymptotes' angle acos(A/C) or wider runs past it.
  const double cos_theta = -dot(r.s, d);
  const double denominator = r.C * cos_theta - r.A;
  if (!(denominator > 0.0)) return t;
  const double rho = (r.C * r.C - r.A * r.A) / denominator;
  const Vec3 p1 = r.F2 + rho * d;
  t.sr_point = p1;
  t.r2 = rho;
  t.r1 = norm(p1);
  // The normal: the gradient of |P − F2| − |P − F1|, the difference of the unit vectors from the
  // foci, of which the one from F2 is d itself. Left unnormalised: the mirror law divides by n·n.
  const Vec3 n1 = d - (1.0 / t.r1) * p1;
  trace_from_subreflector(t, r.F, d, e, e2, n1);
  return t;
}

void trace_from_subreflector(TracedRay3& t, double F, const Vec3& d, const Vec3& e, const Vec3& e2,
                             const Vec3& n1) {
  const Vec3& p1 = t.sr_point;
  const Vec3 d1 = reflect_direction(d, n1);
  const Vec3 e1 = reflect_field(e, n1);
  const Vec3 e21 = reflect_field(e2, n1);

  // 2. The main reflector. A point P = P1 + σ·d1 with |P| = P_x + 2·F, squared:
  //    |P1 + σ·d1|² = (P1_x + σ·d1_x + 2·F)², a quadratic a·σ² + 2·b·σ + c = 0 with
  //    a = |d1|² − d1_x² (|d1| = 1 to rounding), b = P1·d1 − d1_x·(P1_x + 2·F), c = |P1|² − (P1_x + 2·F)²;
  //    c < 0 while P1 lies inside the paraboloid (nearer F1 than the directrix), so the roots have
  //    opposite signs (or, for a = 0, there is one) and the ray meets the surface once ahead.
  //    The positive root is taken in the form that does not cancel.
  const double g = p1.x + 2.0 * F;
  const double qa = dot(d1, d1) - d1.x * d1.x;
  const double qb = dot(p1, d1) - d1.x * g;
  const double qc = dot(p1, p1) - g * g;
  if (!(qc < 0.0)) return;
  const double root = std::sqrt(qb * qb - qa * qc);
  const double sigma = qb <= 0.0 ? (root - qb) / qa : -qc / (qb + root);
  if (!(sigma > 0.0) || !std::isfinite(sigma)) return;
  const Vec3 p2 = p1 + sigma * d1;
  t.mr_point = p2;
  t.rp = norm(p2);
  // The normal: the gradient of |P| − P_x.
  const Vec3 n2 = (1.0 / t.rp) * p2 - kX;
  t.out = reflect_direction(d1, n2);
  t.field = reflect_field(e1, n2);
  t.field2 = reflect_field(e21, n2);
  t.complete = true;
}

}  // namespace ombrelta::antenna

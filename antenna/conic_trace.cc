// The tracer of conic_trace.h.
#include "antenna/conic_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ombrelta::antenna {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Vec3 kNowhere{kNaN, kNaN, kNaN};
constexpr Vec3 kZ{0.0, 0.0, 1.0};

}  // namespace

ConicReflectors conic_reflectors(double F, double alpha, double e, double C) {
  ConicReflectors r;
  r.F = F;
  r.C = C;
  r.A = C / e;
  r.ellipsoid = e < 1.0;
  r.s = Vec3{-std::cos(alpha), std::sin(alpha), 0.0};
  r.F2 = (2.0 * C) * r.s;
  return r;
}

ConicReflectors conic_reflectors(const FamilyDesign& d) { return conic_reflectors(d.F, d.ALPHA, d.ECC, d.C); }

Vec3 family_feed_axis(const FamilyDesign& d) {
  return Vec3{std::cos(d.ALPHA + d.BETA), -std::sin(d.ALPHA + d.BETA), 0.0};
}

TracedRay3 trace_conic_ray(const ConicReflectors& r, const Vec3& d, const Vec3& e, const Vec3& e2) {
  TracedRay3 t;
  t.sr_point = t.mr_point = t.out = t.field = t.field2 = kNowhere;

  // 1. The conic. P = F2 + ρ·d, w = F2 − F1 = 2·C·s, cos θ = −s·d (θ from the line F2 → F1).
  //    Hyperboloid, the sheet around F1: |w + ρ·d| = ρ − 2·A, squared
  //      ρ² − 4·C·ρ·cos θ + 4·C² = ρ² − 4·A·ρ + 4·A²,  ρ = (C² − A²)/(C·cos θ − A),
  //    ahead only where C·cos θ > A.
  //    Ellipsoid: |w + ρ·d| = 2·A − ρ, squared
  //      ρ² − 4·C·ρ·cos θ + 4·C² = ρ² − 4·A·ρ + 4·A²,  ρ = (A² − C²)/(A − C·cos θ),
  //    ahead for every direction (A > C).
  const double cos_theta = -dot(r.s, d);
  const double denominator = r.ellipsoid ? r.A - r.C * cos_theta : r.C * cos_theta - r.A;
  if (!(denominator > 0.0)) return t;
  const double rho = (r.ellipsoid ? r.A * r.A - r.C * r.C : r.C * r.C - r.A * r.A) / denominator;
  const Vec3 p1 = r.F2 + rho * d;
  t.sr_point = p1;
  t.r2 = rho;
  t.r1 = norm(p1);
  // The normal: the gradient of |P − F2| ∓ |P − F1|, the unit vector from F2 (d itself) less or
  // plus the one from F1.
  const Vec3 from_f1 = (1.0 / t.r1) * p1;
  const Vec3 n1 = r.ellipsoid ? d + from_f1 : d - from_f1;
  // 2. The paraboloid, and the reflections at both surfaces, as reflectors.cc.
  trace_from_subreflector(t, r.F, d, e, e2, n1);
  return t;
}

ConeCrossPolar cone_cross_polar(const ConicReflectors& r, const Vec3& axis, double half_angle, int rings,
                                int spokes) {
  ConeCrossPolar out;
  // The two polarisations: in the plane of symmetry (at right angles to the axis) and across it.
  const Vec3 p_in = cross(kZ, axis);
  const Vec3 p_across = kZ;
  const TracedRay3 centre = trace_conic_ray(r, axis, p_in, p_across);
  if (!centre.complete) return out;
  // Co-polar and cross-polar directions of each polarisation: the axis ray's aperture field and
  // its turn by 90° about the beam's direction.
  const Vec3 co_in = unit(centre.field);
  const Vec3 co_across = unit(centre.field2);
  const Vec3 cross_in = cross(centre.out, co_in);
  const Vec3 cross_across = cross(centre.out, co_across);
  bool complete = true;
  const auto ratio = [&](double theta, double phi) {
    const Vec3 d = cone_direction(axis, theta, phi);
    const TracedRay3 t = trace_conic_ray(r, d, ludwig3_copolar(axis, p_in, d), ludwig3_copolar(axis, p_across, d));
    if (!t.complete) {
      complete = false;
      return 0.0;
    }
    const double a = std::fabs(dot(t.field, cross_in)) / std::fabs(dot(t.field, co_in));
    const double b = std::fabs(dot(t.field2, cross_across)) / std::fabs(dot(t.field2, co_across));
    return std::max(a, b);
  };
  double peak = 0;
  double rim_best = -1;
  double best_phi = 0;
  const double step = 2 * std::numbers::pi / spokes;
  for (int i = 1; i <= rings; ++i) {
    const double theta = half_angle * i / rings;
    for (int j = 0; j < spokes; ++j) {
      const double v = ratio(theta, step * j);
      peak = std::max(peak, v);
      if (i == rings && v > rim_best) {
        rim_best = v;
        best_phi = step * j;
      }
    }
  }
  // The rim's best azimuth, refined by golden section within a step on either side.
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = best_phi - step;
  double b = best_phi + step;
  double x1 = b - g * (b - a);
  double x2 = a + g * (b - a);
  double f1 = ratio(half_angle, x1);
  double f2 = ratio(half_angle, x2);
  while (b - a > 1e-9) {
    if (f1 > f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - g * (b - a);
      f1 = ratio(half_angle, x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + g * (b - a);
      f2 = ratio(half_angle, x2);
    }
  }
  out.peak = std::max({peak, f1, f2});
  out.complete = complete;
  return out;
}

}  // namespace ombrelta::antenna

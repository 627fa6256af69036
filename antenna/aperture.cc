// The aperture integrals of aperture.h.
#include "antenna/aperture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace ombrelta::antenna {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;
constexpr Vec3 kX{1.0, 0.0, 0.0};
constexpr Vec3 kZ{0.0, 0.0, 1.0};

// The 8-point Gauss–Legendre rule on [−1, 1]: the nodes are the roots of the Legendre polynomial
// P8, found by Newton's method from Chebyshev's estimates cos(π(i − 1/4)/(n + 1/2)), and the
// weights 2 / ((1 − x²)·P8'(x)²). Newton converges quadratically from there; 100 steps are a
// bound, a handful are used.
constexpr int kGauss = 8;
struct GaussRule {
  std::array<double, kGauss> x{};
  std::array<double, kGauss> w{};
};

GaussRule make_gauss() {
  GaussRule g;
  for (int i = 0; i < kGauss; ++i) {
    double x = std::cos(kPi * (i + 0.75) / (kGauss + 0.5));
    double derivative = 0.0;
    for (int step = 0; step < 100; ++step) {
      // P_n by the three-term recurrence, and P_n' = n(x·P_n − P_{n−1}) / (x² − 1).
      double p0 = 1.0;
      double p1 = x;
      for (int n = 2; n <= kGauss; ++n) {
        const double p2 = ((2.0 * n - 1.0) * x * p1 - (n - 1.0) * p0) / n;
        p0 = p1;
        p1 = p2;
      }
      derivative = kGauss * (x * p1 - p0) / (x * x - 1.0);
      const double dx = p1 / derivative;
      x -= dx;
      if (std::abs(dx) < 1e-16) break;
    }
    g.x[static_cast<std::size_t>(i)] = x;
    g.w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - x * x) * derivative * derivative);
  }
  return g;
}

const GaussRule& gauss() {
  static const GaussRule rule = make_gauss();
  return rule;
}

// Where an extreme is refined, it is to this many radians: at an extreme the value departs from
// its best by the square of the argument's error times the curvature, far below 1e-12 relative.
constexpr double kArgumentTolerance = 1e-7;

// Golden-section search for the extreme of f on [lo, hi] (sign +1: the largest, −1: the
// smallest), to `tolerance` in the argument; returns the extreme value.
template <typename Function>
double golden_extreme(const Function& f, double lo, double hi, double sign, double tolerance) {
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double a = lo;
  double b = hi;
  double c = b - ratio * (b - a);
  double d = a + ratio * (b - a);
  double fc = sign * f(c);
  double fd = sign * f(d);
  while (b - a > tolerance) {
    if (fc > fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - ratio * (b - a);
      fc = sign * f(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + ratio * (b - a);
      fd = sign * f(d);
    }
  }
  return sign * std::max(fc, fd);
}

// The two polarisations of the feed: in the plane of symmetry (at right angles to the feed axis
// a) and across it (z).
struct Polarisations {
  Vec3 in_plane;
  Vec3 across;
};
Polarisations polarisations(const Vec3& a) { return {cross(kZ, a), kZ}; }

// The co-polar and cross-polar unit vectors in the aperture for a feed polarisation: the axis
// ray's aperture field, and x × it.
struct ApertureFrame {
  Vec3 co;
  Vec3 cross_pol;
};
ApertureFrame frame_of(const Vec3& axis_field) {
  const Vec3 co = unit(axis_field - dot(axis_field, kX) * kX);
  return {co, cross(kX, co)};
}

// The cone's quadrature, one direction at a time: the ray, its two aperture fields.
struct ConeRay {
  TracedRay3 ray;
  double theta = 0;
};

}  // namespace

double cross_ratio(const Reflectors& r, const Vec3& a, const Vec3& p, double theta, double phi) {
  const TracedRay3 axis = trace_ray(r, a, p);
  const Vec3 d = cone_direction(a, theta, phi);
  const TracedRay3 t = trace_ray(r, d, ludwig3_copolar(a, p, d));
  if (!axis.complete || !t.complete) return kNaN;
  const ApertureFrame f = frame_of(axis.field);
  return std::abs(dot(t.field, f.cross_pol)) / std::abs(dot(t.field, f.co));
}

namespace {

// The cone's figures with any tracer: `trace(d, e, e2)` carries the ray leaving F2 along d with
// the field vectors e and e2 through both reflectors (trace_ray for the hyperboloid, trace_conic_ray
// for either conic); `a` is the feed axis.
template <class Trace>
ConeFigures cone_figures_with(const Trace& trace, const Vec3& a, double half_angle, double q, int panels) {
  ConeFigures out;
  const Polarisations pol = polarisations(a);
  const TracedRay3 axis = trace(a, pol.in_plane, pol.across);
  if (!axis.complete) return out;
  const ApertureFrame frame_in = frame_of(axis.field);
  const ApertureFrame frame_across = frame_of(axis.field2);
  bool complete = true;

  // One direction: the ray with both polarisations; the intensity U/J and the two cross ratios.
  struct Sample {
    double U, J, cross_in, cross_across, co2_in, x2_in, co2_across, x2_across;
  };
  // The direction from the cosines and sines of its angles (cone_direction), which the quadrature
  // computes once per node.
  const Vec3 in_plane = cross(kZ, a);
  const auto sample_at = [&](double cos_theta, double sin_theta, double cos_phi, double sin_phi) {
    const Vec3 d = cos_theta * a + sin_theta * (cos_phi * in_plane + sin_phi * kZ);
    const TracedRay3 t =
        trace(d, ludwig3_copolar(a, pol.in_plane, d), ludwig3_copolar(a, pol.across, d));
    Sample s{};
    if (!t.complete) {
      complete = false;
      s.U = s.J = s.cross_in = s.cross_across = kNaN;
      return s;
    }
    s.U = std::pow(cos_theta, 2.0 * q);
    s.J = aperture_per_solid_angle(t);
    const double co_in = dot(t.field, frame_in.co);
    const double x_in = dot(t.field, frame_in.cross_pol);
    const double co_across = dot(t.field2, frame_across.co);
    const double x_across = dot(t.field2, frame_across.cross_pol);
    s.cross_in = std::abs(x_in) / std::abs(co_in);
    s.cross_across = std::abs(x_across) / std::abs(co_across);
    s.co2_in = co_in * co_in;
    s.x2_in = x_in * x_in;
    s.co2_across = co_across * co_across;
    s.x2_across = x_across * x_across;
    return s;
  };
  const auto sample = [&](double theta, double phi) {
    return sample_at(std::cos(theta), std::sin(theta), std::cos(phi), std::sin(phi));
  };

  // 1. The quadrature over the cone. Weights: Gauss in θ (panel half-width h/2), sin θ of the
  //    solid angle, and the trapezoid in φ on [0, π] with halved end weights, doubled for the
  //    mirror half [π, 2π].
  const GaussRule& g = gauss();
  const int phi_steps = 16 * panels;
  const double h = half_angle / panels;
  const double dphi = kPi / phi_steps;
  double co_in = 0;
  double x_in = 0;
  double co_across = 0;
  double x_across = 0;
  double peak = -1.0;
  double peak_theta = 0.0;
  double peak_phi = 0.0;
  double cross_peak = 0.0;
  std::vector<double> cos_phi(static_cast<std::size_t>(phi_steps) + 1);
  std::vector<double> sin_phi(cos_phi.size());
  for (int j = 0; j <= phi_steps; ++j) {
    cos_phi[static_cast<std::size_t>(j)] = std::cos(dphi * j);
    sin_phi[static_cast<std::size_t>(j)] = std::sin(dphi * j);
  }
  for (int panel = 0; panel < panels; ++panel) {
    for (int i = 0; i < kGauss; ++i) {
      const double theta = h * (panel + 0.5 + 0.5 * g.x[static_cast<std::size_t>(i)]);
      const double cos_theta = std::cos(theta);
      const double sin_theta = std::sin(theta);
      const double w_theta = 0.5 * h * g.w[static_cast<std::size_t>(i)] * sin_theta;
      for (int j = 0; j <= phi_steps; ++j) {
        const double phi = dphi * j;
        const double w = w_theta * dphi * (j == 0 || j == phi_steps ? 1.0 : 2.0);
        const Sample s = sample_at(cos_theta, sin_theta, cos_phi[static_cast<std::size_t>(j)],
                                   sin_phi[static_cast<std::size_t>(j)]);
        out.amplitude += w * std::sqrt(s.U * s.J);
        out.power += w * s.U;
        out.area += w * s.J;
        co_in += w * s.U * s.co2_in;
        x_in += w * s.U * s.x2_in;
        co_across += w * s.U * s.co2_across;
        x_across += w * s.U * s.x2_across;
        cross_peak = std::max({cross_peak, s.cross_in, s.cross_across});
        if (s.U / s.J > peak) {
          peak = s.U / s.J;
          peak_theta = theta;
          peak_phi = phi;
        }
      }
    }
  }
  out.cross_power = std::max(x_in / co_in, x_across / co_across);

  // 2. The aperture's peak: a compass search about the best node, in the tangent plane of the
  //    feed's sphere (u, v) = θ·(cos φ, sin φ), which has no singularity on the axis.
  {
    const auto intensity = [&](double u, double v) {
      const Sample s = sample(std::hypot(u, v), std::atan2(v, u));
      return s.U / s.J;
    };
    double u = peak_theta * std::cos(peak_phi);
    double v = peak_theta * std::sin(peak_phi);
    double best = intensity(u, v);
    for (double step = h / 8.0; step > kArgumentTolerance;) {
      bool moved = false;
      for (const auto& [du, dv] : {std::array{step, 0.0}, std::array{-step, 0.0},
                                   std::array{0.0, step}, std::array{0.0, -step}}) {
        if (std::hypot(u + du, v + dv) > half_angle) continue;
        const double value = intensity(u + du, v + dv);
        if (value > best) {
          best = value;
          u += du;
          v += dv;
          moved = true;
          break;
        }
      }
      if (!moved) step /= 2.0;
    }
    out.peak_intensity = best;
  }

  // 3. The rim: the smallest and largest intensity and the cross-polar peak, each refined about
  //    its best step.
  constexpr int kRimSteps = 64;
  const double rim_step = kPi / kRimSteps;
  const auto rim_intensity = [&](double phi) {
    const Sample s = sample(half_angle, phi);
    return s.U / s.J;
  };
  const auto rim_cross = [&](double phi) {
    const Sample s = sample(half_angle, phi);
    return std::max(s.cross_in, s.cross_across);
  };
  int lowest = 0;
  int highest = 0;
  int crossest = 0;
  std::array<double, kRimSteps + 1> values{};
  std::array<double, kRimSteps + 1> crosses{};
  for (int j = 0; j <= kRimSteps; ++j) {
    const Sample s = sample(half_angle, rim_step * j);
    values[static_cast<std::size_t>(j)] = s.U / s.J;
    crosses[static_cast<std::size_t>(j)] = std::max(s.cross_in, s.cross_across);
    if (values[static_cast<std::size_t>(j)] < values[static_cast<std::size_t>(lowest)]) lowest = j;
    if (values[static_cast<std::size_t>(j)] > values[static_cast<std::size_t>(highest)]) highest = j;
    if (crosses[static_cast<std::size_t>(j)] > crosses[static_cast<std::size_t>(crossest)]) crossest = j;
  }
  // The search interval is a step either side; at the ends of [0, π] the function is even about
  // the end, so the interval may reach past it.
  const auto around = [&](int j) { return std::array{rim_step * (j - 1), rim_step * (j + 1)}; };
  const auto lo = around(lowest);
  const auto hi = around(highest);
  const auto cr = around(crossest);
  out.rim_intensity_min = std::min(values[static_cast<std::size_t>(lowest)],
                                   golden_extreme(rim_intensity, lo[0], lo[1], -1.0, kArgumentTolerance));
  out.rim_intensity_max = std::max(values[static_cast<std::size_t>(highest)],
                                   golden_extreme(rim_intensity, hi[0], hi[1], 1.0, kArgumentTolerance));
  out.cross_peak = std::max({cross_peak, crosses[static_cast<std::size_t>(crossest)],
                             golden_extreme(rim_cross, cr[0], cr[1], 1.0, kArgumentTolerance)});
  out.peak_intensity = std::max(out.peak_intensity, out.rim_intensity_max);
  out.complete = complete;
  return out;
}

}  // namespace

ConeFigures cone_figures(const Reflectors& r, double tilt, double half_angle, double q, int panels) {
  const auto trace = [&](const Vec3& d, const Vec3& e, const Vec3& e2) { return trace_ray(r, d, e, e2); };
  return cone_figures_with(trace, feed_axis(r, tilt), half_angle, q, panels);
}

ConeFigures cone_figures(const ConicReflectors& r, const Vec3& axis, double half_angle, double q, int panels) {
  const auto trace = [&](const Vec3& d, const Vec3& e, const Vec3& e2) { return trace_conic_ray(r, d, e, e2); };
  return cone_figures_with(trace, axis, half_angle, q, panels);
}

namespace {

// The main reflector point above the aperture point (y, z), seen from F1: its distance rp and
// unit direction u. |P| = P_x + 2·F with P_y² + P_z² = y² + z² gives P_x = (y² + z²)/(4·F) − F.
struct MainPoint {
  double rp;
  Vec3 u;
};
MainPoint main_point_above(double F, double y, double z) {
  const double rho2 = y * y + z * z;
  const Vec3 p2{rho2 / (4.0 * F) - F, y, z};
  const double rp = norm(p2);
  return {rp, (1.0 / rp) * p2};
}

}  // namespace

double aperture_intensity(const Reflectors& r, double q, double y, double z) {
  const auto [rp, u] = main_point_above(r.F, y, z);
  // The subreflector point on the line from F1 towards it: P = ρ·u with |P − F2| = ρ + 2·A;
  // |ρ·u − 2·C·s|² = (ρ + 2·A)² gives ρ = (C² − A²)/(A + C·(u·s)), on the sheet where the
  // denominator is positive.
  const double denominator = r.A + r.C * dot(u, r.s);
  if (!(denominator > 0.0)) return kNaN;
  const double r1 = (r.C * r.C - r.A * r.A) / denominator;
  const Vec3 p1 = r1 * u;
  const Vec3 from_feed = p1 - r.F2;
  const double r2 = norm(from_feed);
  const double cos_theta = -dot(r.s, from_feed) / r2;
  const double k = rp * r2 / r1;
  return std::pow(cos_theta, 2.0 * q) / (k * k);
}

double aperture_intensity(const ConicReflectors& r, const Vec3& axis, double q, double y, double z) {
  const auto [rp, u] = main_point_above(r.F, y, z);
  // The subreflector point on the line through F1: the hyperboloid's P = ρ·u with
  // |P − F2| = ρ + 2·A gives ρ = (C² − A²)/(A + C·(u·s)) (above); the ellipsoid's lies beyond F1,
  // P = −ρ·u, with |P − F2| = 2·A − ρ: ρ² + 4·C·ρ·(u·s) + 4·C² = 4·A² − 4·A·ρ + ρ², so
  // ρ = (A² − C²)/(A + C·(u·s)), its denominator positive for every u since A > C.
  const double denominator = r.A + r.C * dot(u, r.s);
  if (!(denominator > 0.0)) return kNaN;
  const double r1 = (r.ellipsoid ? r.A * r.A - r.C * r.C : r.C * r.C - r.A * r.A) / denominator;
  const Vec3 p1 = (r.ellipsoid ? -r1 : r1) * u;
  const Vec3 from_feed = p1 - r.F2;
  const double r2 = norm(from_feed);
  const double cos_theta = dot(axis, from_feed) / r2;
  const double k = rp * r2 / r1;
  return std::pow(cos_theta, 2.0 * q) / (k * k);
}

namespace {

// The shadow of horn_shadow for the ellipse of half axes ay (in y) and az (in z) about (y0, 0)
// and the aperture circle of diameter DM about (XCEN, 0); `intensity(y, z)` the aperture's power
// density, read only when `weighted`.
template <class Intensity>
Shadow shadow_of(double DM, double XCEN, double y0, double ay, double az, bool weighted,
                 const Intensity& intensity, double amplitude_total, int panels) {
  const double R = DM / 2.0;
  const double dy = y0 - XCEN;  // the ellipse's centre from the circle's
  const GaussRule& g = gauss();

  // Polar coordinates about the ellipse's centre: (y0 + ay·ρ·cos t, az·ρ·sin t), ρ in [0, 1],
  // dA = ay·az·ρ dρ dt. On the ray of angle t the aperture circle holds
  // (dy + ay·ρ·cos t)² + (az·ρ·sin t)² ≤ R², a quadratic α·ρ² + 2·β·ρ + γ ≤ 0 with
  // α = ay²·cos² t + az²·sin² t, β = dy·ay·cos t, γ = dy² − R².
  const double gamma = dy * dy - R * R;
  const auto ray_integral = [&](double t, double& area, double& amplitude) {
    const double cy = ay * std::cos(t);
    const double cz = az * std::sin(t);
    const double alpha = cy * cy + cz * cz;
    const double beta = dy * cy;
    const double disc = beta * beta - alpha * gamma;
    area = amplitude = 0.0;
    if (!(disc > 0.0) || !(alpha > 0.0)) return;
    const double root = std::sqrt(disc);
    const double lo = std::max(0.0, (-beta - root) / alpha);
    const double hi = std::min(1.0, (-beta + root) / alpha);
    if (!(hi > lo)) return;
    for (int i = 0; i < kGauss; ++i) {
      const double rho = lo + (hi - lo) * 0.5 * (1.0 + g.x[static_cast<std::size_t>(i)]);
      const double w = 0.5 * (hi - lo) * g.w[static_cast<std::size_t>(i)] * ay * az * rho;
      area += w;
      if (weighted) amplitude += w * std::sqrt(intensity(y0 + cy * rho, cz * rho));
    }
  };

  // The angles where the integrand over t is not smooth, in cos t = c:
  //   - where the circle crosses the ellipse's rim, ρ = 1 a root: α + 2·β + γ = 0, that is
  //     (ay² − az²)·c² + 2·dy·ay·c + az² + γ = 0;
  //   - where the ray from an outside centre touches the circle, β² = α·γ: with
  //     dy² − γ = R², c² = az²·γ / (ay²·R² + az²·γ);
  //   - for a centre on the circle (γ = 0), where the ray runs along the circle's tangent there,
  //     c = 0 (the same formula): on one side of it the ray's chord ends at ρ = −2·β/α, which
  //     falls to 0 as cos t, and on the other nothing is inside, so the integrand ends in a kink
  //     that a panel across it would smear.
  std::vector<double> cuts{0.0, kPi};
  const auto add_cos = [&](double c) {
    if (std::abs(c) <= 1.0) cuts.push_back(std::acos(c));
  };
  const double qa = ay * ay - az * az;
  const double qb = dy * ay;
  const double qc = az * az + gamma;
  if (qa == 0.0) {
    if (qb != 0.0) add_cos(-qc / (2.0 * qb));
  } else {
    const double disc = qb * qb - qa * qc;
    if (disc >= 0.0) {
      add_cos((-qb + std::sqrt(disc)) / qa);
      add_cos((-qb - std::sqrt(disc)) / qa);
    }
  }
  if (gamma >= 0.0) {
    const double c2 = az * az * gamma / (ay * ay * R * R + az * az * gamma);
    add_cos(std::sqrt(c2));
    add_cos(-std::sqrt(c2));
  } else if (dy != 0.0 && -gamma < az * az) {
    // A centre just inside the circle: on the ray t = π/2 + x the chord ends at
    // ρ = (−β + √(β² − α·γ))/α with β ≈ −dy·ay·x and α ≈ az², which is smooth but bends within
    // x ~ √(−γ)·az/(|dy|·ay) of x = 0 (its square root's zero lies that far off the real axis), and
    // ends on the aperture circle there, inside the shadow (ρ < 1), when −γ < az². Cuts at that
    // scale and at twice, four times … it on either side give each piece a bend no nearer than
    // its own length, where the rule converges as fast as elsewhere.
    const double scale = std::sqrt(-gamma) * az / (std::abs(dy) * ay);
    cuts.push_back(kPi / 2.0);
    // Counted in whole doublings: from the smallest double up, 1100 of them pass π/2.
    for (int k = 0; k < 1100; ++k) {
      const double x = std::ldexp(scale, k);
      if (!(x < kPi / 2.0)) break;
      cuts.push_back(kPi / 2.0 - x);
      cuts.push_back(kPi / 2.0 + x);
    }
  }
  std::sort(cuts.begin(), cuts.end());

  // Between two cuts, t = ta + (tb − ta)·(1 − cos πs)/2 for s in [0, 1]: the points crowd to the
  // ends, where a tangent makes the integrand go as √(t − ta), which the substitution makes
  // smooth in s; `panels` Gauss–Legendre panels in s. Doubled for the mirror half, t in [π, 2π].
  double area = 0.0;
  double amplitude = 0.0;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const double ta = cuts[k];
    const double tb = cuts[k + 1];
    if (!(tb > ta)) continue;
    for (int panel = 0; panel < panels; ++panel) {
      for (int i = 0; i < kGauss; ++i) {
        const double s = (panel + 0.5 + 0.5 * g.x[static_cast<std::size_t>(i)]) / panels;
        const double t = ta + (tb - ta) * (1.0 - std::cos(kPi * s)) / 2.0;
        const double w = 2.0 * g.w[static_cast<std::size_t>(i)] / (2.0 * panels) * (tb - ta) *
                         kPi / 2.0 * std::sin(kPi * s);
        double a = 0.0;
        double b = 0.0;
        ray_integral(t, a, b);
        area += w * a;
        amplitude += w * b;
      }
    }
  }
  Shadow sh;
  sh.area_fraction = area / (kPi * R * R);
  sh.amplitude_fraction = weighted ? amplitude / amplitude_total : 0.0;
  return sh;
}

}  // namespace

Shadow horn_shadow(const DoubleDesign& d, double horn_diameter, double q, double amplitude_total,
                   int panels) {
  const Reflectors r = reflectors(d);
  const auto intensity = [&](double y, double z) { return aperture_intensity(r, q, y, z); };
  return shadow_of(d.DM, d.XCEN, r.F2.y, horn_diameter / 2.0 * std::abs(std::cos(d.THO)), horn_diameter / 2.0,
                   !std::isnan(q), intensity, amplitude_total, panels);
}

Shadow horn_shadow(const FamilyDesign& d, double horn_diameter, double q, double amplitude_total, int panels) {
  const ConicReflectors r = conic_reflectors(d);
  const Vec3 axis = family_feed_axis(d);
  const auto intensity = [&](double y, double z) { return aperture_intensity(r, axis, q, y, z); };
  // The horn square to the feed axis f = (cos(α + β), −sin(α + β), 0): its in-plane diameter
  // projects along x onto |cos(α + β)| of itself, the one across the plane onto all of it.
  return shadow_of(d.DM, d.XCEN, r.F2.y, horn_diameter / 2.0 * std::abs(std::cos(d.ALPHA + d.BETA)),
                   horn_diameter / 2.0, !std::isnan(q), intensity, amplitude_total, panels);
}

}  // namespace ombrelta::antenna

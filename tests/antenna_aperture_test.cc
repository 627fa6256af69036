// The aperture by geometrical optics (antenna/aperture.h, antenna/reflectors.h): the traced power
// map against finite differences of traced points, the feed's power against the spillover's closed
// form by counting traced rays, the illumination efficiency of the centred limit against the
// equivalent paraboloid's closed form, convergence as the step halves, and the cross-polarisation
// against the Möbius maps' closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "antenna/aperture.h"
#include "antenna/figures.h"
#include "antenna/reflectors.h"
#include "geometry/forward.h"

namespace ombrelta::antenna {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// The worked design (option 1: F 1, To 45°, Ds 0.2, Te 15°).
DoubleDesign worked() { return forward_design(1.0, 45.0 * kDeg, 35.2368 * kDeg, 15.0 * kDeg); }

// A centred design: To = 0, the subreflector axis on the paraboloid axis. The clearance margin
// −0.8 (the subreflector reaching into the beam, as a centred one does) keeps Ds positive.
DoubleDesign centred(double the_deg) {
  return forward_design(1.0, 0.0, 30.0 * kDeg, the_deg * kDeg, -0.8);
}

double aperture_area(const DoubleDesign& d) { return kPi * d.DM * d.DM / 4.0; }

TEST(AntennaAperture, PowerMapIsTheTracedPointsJacobian) {
  // dA/dΩ from the ray tube's cross-sections against the area of the traced aperture points'
  // parallelogram, by central differences in (θ, φ): |∂(y,z)/∂θ × ∂(y,z)/∂φ| / sin θ.
  const DoubleDesign d = worked();
  const Reflectors r = reflectors(d);
  const Vec3 a = feed_axis(r, 0.0);
  const auto point = [&](double theta, double phi) {
    return trace_ray(r, cone_direction(a, theta, phi), Vec3{0, 0, 1}).mr_point;
  };
  constexpr double h = 1e-5;
  for (const double theta : {2.0, 7.0, 14.9}) {
    for (const double phi : {0.0, 1.0, 2.5, 3.1}) {
      SCOPED_TRACE(theta);
      SCOPED_TRACE(phi);
      const double t = theta * kDeg;
      const Vec3 dt = (0.5 / h) * (point(t + h, phi) - point(t - h, phi));
      const Vec3 dp = (0.5 / h) * (point(t, phi + h) - point(t, phi - h));
      const double jacobian = std::abs(dt.y * dp.z - dt.z * dp.y) / std::sin(t);
      const TracedRay3 ray = trace_ray(r, cone_direction(a, t, phi), Vec3{0, 0, 1});
      ASSERT_TRUE(ray.complete);
      EXPECT_NEAR(aperture_per_solid_angle(ray) / jacobian, 1.0, 1e-8);
      // Every ray leaves along the paraboloid axis.
      EXPECT_NEAR(ray.out.x, 1.0, 1e-14);
    }
  }
}

TEST(AntennaAperture, RimConeFillsTheApertureCircle) {
  // The cone Te about the feed axis lands on the rim of the aperture circle (diameter Dm about
  // XCEN, from G1 and the offset centre), and its traced area is that circle's.
  for (const DoubleDesign& d : {worked(), forward_design(1.0, 30.0 * kDeg, 15.0 * kDeg, 10.0 * kDeg, 0.2)}) {
    const Reflectors r = reflectors(d);
    const Vec3 a = feed_axis(r, 0.0);
    for (double phi = 0.0; phi < 2.0 * kPi; phi += 0.3) {
      const Vec3 p = trace_ray(r, cone_direction(a, d.THE, phi), Vec3{0, 0, 1}).mr_point;
      EXPECT_NEAR(std::hypot(p.y - d.XCEN, p.z), d.DM / 2.0, 1e-12);
    }
    const ConeFigures c = cone_figures(r, 0.0, d.THE, 0.0);
    EXPECT_NEAR(c.area / aperture_area(d), 1.0, 1e-12);
  }
}

TEST(AntennaAperture, SpilloverByCountingTracedPower) {
  // The feed's power over its forward hemisphere, ray by ray: the rays whose traced aperture
  // point falls inside the aperture circle, against 1 − cos^(2q+1) Te. The midpoint rule with
  // an indicator is exact to about a step's worth of power at the rim: 2e-3 at these steps.
  const DoubleDesign d = worked();
  const Reflectors r = reflectors(d);
  const Vec3 a = feed_axis(r, 0.0);
  for (const double q : {1.0, 8.0, 33.2}) {
    SCOPED_TRACE(q);
    constexpr int kTheta = 3000;
    constexpr int kPhi = 90;
    double inside = 0.0;
    double total = 0.0;
    for (int i = 0; i < kTheta; ++i) {
      const double theta = (i + 0.5) * (kPi / 2.0) / kTheta;
      const double w = std::pow(std::cos(theta), 2.0 * q) * std::sin(theta);
      for (int j = 0; j < kPhi; ++j) {
        const double phi = (j + 0.5) * kPi / kPhi;
        total += w;
        const TracedRay3 t = trace_ray(r, cone_direction(a, theta, phi), Vec3{0, 0, 1});
        if (t.complete && std::hypot(t.mr_point.y - d.XCEN, t.mr_point.z) < d.DM / 2.0) inside += w;
      }
    }
    EXPECT_NEAR(inside / total, spillover_efficiency(q, d.THE), 2e-3);
  }
}

// The centred limit is an equivalent paraboloid: a feed ray at θ lands 2·Fe·tan(θ/2) from the
// axis, so dA/dΩ = Fe²/cos⁴(θ/2), and with U = cos^2q θ
//   ∫ √(U·J) dΩ = 4π·Fe·I_q,   I_q = ∫_0^Te cos^q θ·sin θ/(1 + cos θ) dθ = ∫_(cos Te)^1 u^q/(1 + u) du,
//   ∫ U dΩ = 2π·(1 − cos^(2q+1) Te)/(2q + 1),   area = 4π·Fe²·tan²(Te/2),
//   η = 2·(2q + 1)·I_q² / (tan²(Te/2)·(1 − cos^(2q+1) Te)), whatever Fe is;
// and the aperture intensity cos^2q θ·cos⁴(θ/2) is the same all round the rim, its peak on the
// axis. I_q by polynomial division of u^q by 1 + u:
double centred_integral(int q, double c) {
  const double log_term = std::log(2.0 / (1.0 + c));
  switch (q) {
    case 0: return log_term;
    case 1: return (1.0 - c) - log_term;
    case 2: return (1.0 - c * c) / 2.0 - (1.0 - c) + log_term;
    default: return std::nan("");
  }
}

TEST(AntennaAperture, CentredLimitMatchesTheEquivalentParaboloid) {
  struct Case {
    int q;
    double the_deg;
  };
  constexpr Case kCases[] = {{0, 10.0}, {1, 10.0}, {2, 10.0}, {2, 25.0}, {0, 25.0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.q);
    SCOPED_TRACE(c.the_deg);
    const DoubleDesign d = centred(c.the_deg);
    const double te = d.THE;
    const double tan_half = std::tan(te / 2.0);
    const double iq = centred_integral(c.q, std::cos(te));
    const double want = 2.0 * (2 * c.q + 1) * iq * iq /
                        (tan_half * tan_half * (1.0 - std::pow(std::cos(te), 2 * c.q + 1)));
    AntennaInputs in;
    in.feed_q = c.q;
    const Performance p = antenna_performance(d, in);
    EXPECT_NEAR(*p.illumination_efficiency, want, 1e-12);
    const double edge = 10.0 * std::log10(std::pow(std::cos(te), 2 * c.q) * std::pow(std::cos(te / 2.0), 4));
    EXPECT_NEAR(*p.edge_illumination_min_dB, edge, 1e-9);
    EXPECT_NEAR(*p.edge_illumination_max_dB, edge, 1e-9);
    // The centred design has no cross-polarisation at all.
    EXPECT_LT(p.cross_polar_peak_dB, -250.0);
    EXPECT_LT(*p.cross_polar_integrated_dB, -250.0);
  }
}

TEST(AntennaAperture, ConvergesAsTheStepHalves) {
  const DoubleDesign d = worked();
  const Reflectors r = reflectors(d);
  for (const double q : {0.0, 33.2}) {
    SCOPED_TRACE(q);
    const ConeFigures coarse = cone_figures(r, 0.0, d.THE, q, 1);
    const ConeFigures fine = cone_figures(r, 0.0, d.THE, q, 2);
    const ConeFigures finer = cone_figures(r, 0.0, d.THE, q, 4);
    const auto eta = [&](const ConeFigures& c) {
      return c.amplitude * c.amplitude / (aperture_area(d) * c.power);
    };
    EXPECT_LT(std::abs(eta(coarse) - eta(finer)), 1e-9);
    EXPECT_LT(std::abs(eta(fine) - eta(finer)), 1e-12);
    EXPECT_LT(std::abs(eta(cone_figures(r, 0.0, d.THE, q)) - eta(finer)), 1e-12);
    EXPECT_LT(std::abs(fine.cross_power / finer.cross_power - 1.0), 1e-10);
    EXPECT_LT(eta(finer), 1.0);
  }
}

TEST(AntennaAperture, EdgeIlluminationAgainstABackwardScan) {
  // The rim's intensity and the aperture's peak found backwards, from aperture points to the feed
  // (aperture_intensity), on a fine scan of the rim and of a polar grid over the aperture.
  const DoubleDesign d = worked();
  const Reflectors r = reflectors(d);
  constexpr double q = 33.2;
  const ConeFigures c = cone_figures(r, 0.0, d.THE, q);
  const double R = d.DM / 2.0;
  double lo = 1e300, hi = 0.0, peak = 0.0;
  for (int j = 0; j <= 20000; ++j) {
    const double t = kPi * j / 20000;
    const double i = aperture_intensity(r, q, d.XCEN + R * std::cos(t), R * std::sin(t));
    lo = std::min(lo, i);
    hi = std::max(hi, i);
  }
  for (int k = 0; k <= 400; ++k) {
    for (int j = 0; j <= 400; ++j) {
      const double rho = R * k / 400, t = kPi * j / 400;
      peak = std::max(peak, aperture_intensity(r, q, d.XCEN + rho * std::cos(t), rho * std::sin(t)));
    }
  }
  EXPECT_NEAR(c.rim_intensity_min / lo, 1.0, 1e-9);
  EXPECT_NEAR(c.rim_intensity_max / hi, 1.0, 1e-9);
  EXPECT_GE(c.peak_intensity, peak);
  EXPECT_NEAR(c.peak_intensity / peak, 1.0, 1e-4);  // the grid's own resolution
}

// Cross-polarisation. The closed form: the map from the feed's stereographic plane to the aperture
// is a Möbius map whose pole lies tan(|β₀ − β|/2) from the origin, and a conformal map turns a
// field vector at ζ by arg of its derivative, −2·arg(1 + ζ·tan(|β₀ − β|/2)) up to a constant; over
// |ζ| ≤ tan(Te/2) that reaches 2·asin(tan(|β₀ − β|/2)·tan(Te/2)).
double closed_peak(double beta0, double tilt, double te) {
  return std::tan(2.0 * std::asin(std::tan(std::abs(beta0 - tilt) / 2.0) * std::tan(te / 2.0)));
}

// A design whose Mizuguchi tilt keeps the tilted cone on the hyperboloid's sheet (e = 4.96,
// β₀ = 29.7°, the sheet reaching 78° from the axis).
DoubleDesign tiltable() { return forward_design(1.0, 20.0 * kDeg, 15.0 * kDeg, 10.0 * kDeg); }

TEST(AntennaAperture, CrossPolarPeakMatchesTheClosedForm) {
  const DoubleDesign d = tiltable();
  const Reflectors r = reflectors(d);
  const double beta0 = mizuguchi_beta(d.THO, d.ECC);
  for (const double share : {0.0, 0.25, 0.5, 0.9, 1.5, -0.5}) {
    SCOPED_TRACE(share);
    const double tilt = share * beta0;
    const ConeFigures c = cone_figures(r, tilt, d.THE, 0.0);
    ASSERT_TRUE(c.complete);
    EXPECT_NEAR(c.cross_peak, closed_peak(beta0, tilt, d.THE), 1e-12);
  }
  // The worked design, untilted.
  const DoubleDesign w = worked();
  EXPECT_NEAR(cone_figures(reflectors(w), 0.0, w.THE, 0.0).cross_peak,
              closed_peak(mizuguchi_beta(w.THO, w.ECC), 0.0, w.THE), 1e-12);
}

TEST(AntennaAperture, MizuguchiTiltFoundByTheTracer) {
  // The tilt that minimises the traced peak, by golden section over 0 to 60°, is the reported
  // β₀, and there the cross-polarisation is at rounding level.
  const DoubleDesign d = tiltable();
  const Reflectors r = reflectors(d);
  const auto peak = [&](double tilt) { return cone_figures(r, tilt, d.THE, 0.0, 1).cross_peak; };
  double a = 0.0, b = 60.0 * kDeg;
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  while (b - a > 1e-9) {
    const double c = b - g * (b - a), e = a + g * (b - a);
    if (peak(c) < peak(e)) {
      b = e;
    } else {
      a = c;
    }
  }
  const double beta0 = mizuguchi_beta(d.THO, d.ECC);
  EXPECT_NEAR((a + b) / 2.0, beta0, 1e-8);
  EXPECT_LT(cone_figures(r, beta0, d.THE, 2.0).cross_peak, 1e-14);
  EXPECT_LT(cone_figures(r, beta0, d.THE, 2.0).cross_power, 1e-28);
}

TEST(AntennaAperture, BothPolarisationsAgree) {
  const DoubleDesign d = worked();
  const Reflectors r = reflectors(d);
  const Vec3 a = feed_axis(r, 0.0);
  const Vec3 in_plane = cross(Vec3{0, 0, 1}, a);
  for (const double phi : {0.3, 1.2, 2.0}) {
    EXPECT_NEAR(cross_ratio(r, a, in_plane, d.THE, phi), cross_ratio(r, a, Vec3{0, 0, 1}, d.THE, phi), 1e-14);
  }
}

TEST(AntennaAperture, CrossPolarisationGrowsWithTheOffset) {
  double last = -1e300;
  for (const double tho : {12.0, 20.0, 30.0, 45.0, 60.0}) {
    SCOPED_TRACE(tho);
    const DoubleDesign d = forward_design(1.0, tho * kDeg, 10.0 * kDeg, 6.0 * kDeg);
    const Performance p = antenna_performance(d, {});
    EXPECT_GT(p.cross_polar_peak_dB, last);
    last = p.cross_polar_peak_dB;
  }
}

}  // namespace
}  // namespace ombrelta::antenna

// The far-field part of the pattern (pattern/pattern.h, radiate) against the closed forms of
// circular apertures: a flat disc of electric current, uniform or tapered as 1 − r², fed to it
// directly. In the plane across the current (φ = 90° for a current along y) every element
// radiates alike, so the cut is the aperture's Fourier–Bessel transform:
//   uniform:  2·J1(u)/u,          u = k·a·sin θ   (first sidelobe −17.57 dB at u = 5.1356)
//   1 − r²:   8·J2(u)/u²                            (first sidelobe −24.64 dB)
// and the directivity over the front half of the sphere is (π·Dm/λ)² times the aperture
// efficiency |∫A dS|²/(area·∫A² dS): 1 and 3/4.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "pattern/pattern.h"

namespace ombrelta::pattern {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// Gauss–Legendre nodes of 8 points on [0, 1], written out (Abramowitz and Stegun, table 25.4).
constexpr double kNodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
constexpr double kWeights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

// A disc of radius a in the plane x = 0, the current along y with amplitude taper(r/a), sampled
// at about `density` points per wavelength radially and around.
Currents disc(double a, double wavelength, double density, double (*taper)(double)) {
  Currents c;
  const int panels = static_cast<int>(std::ceil(density * a / wavelength / 8.0));
  const double h = a / panels;
  for (int p = 0; p < panels; ++p) {
    for (int j = 0; j < 8; ++j) {
      const double x = j < 4 ? -kNodes[3 - j] : kNodes[j - 4];
      const double w = j < 4 ? kWeights[3 - j] : kWeights[j - 4];
      const double r = h * (p + 0.5 * (x + 1.0));
      const int n = static_cast<int>(std::ceil(density * 2.0 * kPi * r / wavelength)) + 8;
      for (int k = 0; k < n; ++k) {
        const double phi = 2.0 * kPi * k / n;
        const double ds = 0.5 * h * w * r * 2.0 * kPi / n;
        c.x.push_back(0.0);
        c.y.push_back(r * std::cos(phi));
        c.z.push_back(r * std::sin(phi));
        c.jx_re.push_back(0.0);
        c.jx_im.push_back(0.0);
        c.jy_re.push_back(taper(r / a) * ds);
        c.jy_im.push_back(0.0);
        c.jz_re.push_back(0.0);
        c.jz_im.push_back(0.0);
      }
    }
  }
  return c;
}

double uniform(double) { return 1.0; }
double parabolic(double s) { return 1.0 - s * s; }

struct ApertureCase {
  const char* name;
  double (*taper)(double);
  double (*closed)(double);   // the normalised field against u
  double sidelobe_dB;         // its first sidelobe
  double sidelobe_u;
  double half_power_u;        // where the closed form is 1/√2
  double efficiency;
};

double airy(double u) { return u == 0 ? 1.0 : 2.0 * std::cyl_bessel_j(1.0, std::abs(u)) / std::abs(u); }
double tapered(double u) { return u == 0 ? 1.0 : 8.0 * std::cyl_bessel_j(2.0, std::abs(u)) / (u * u); }

// The sidelobes' levels and places are the closed forms' own, worked here by hand from the
// Bessel functions' tables: the first maximum of |2J1(u)/u| past its zero at 3.8317 lies at
// 5.1356 (J2(u) = 0), 0.1323 → −17.57 dB; of 8J2(u)/u² at 6.3802 (J3(u) = 0) → −24.64 dB; the
// half-power points at u = 1.6163 and 2.0120 (the latter found by bisection of 8J2(u)/u² = 1/√2).
constexpr ApertureCase kCases[] = {
    {"uniform", uniform, airy, -17.57, 5.1356, 1.6163, 1.0},
    {"1 - r^2", parabolic, tapered, -24.64, 6.3802, 1.9944, 0.75},
};

TEST(PatternAperture, CircularApertureClosedForms) {
  // Dm = 20 λ. The disc's sums resolve the pattern to far below the tolerances at 3 points per
  // wavelength (the next test doubles it); the sphere's rule is exact for the band-limited |rE|²
  // (pattern.h). What is left is the flat sheet's obliquity: its elements radiate as cos θ in the
  // plane of the current and equally to the back, which the front half of the sphere halves
  // exactly; at 20 λ, (λ/Dm)² terms of 1e-3 in the directivity.
  const double wavelength = 1.0, a = 10.0;
  const double ka = 2.0 * kPi / wavelength * a;
  for (const ApertureCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Request r;
    r.wavelength = wavelength;
    r.phi = {90.0 * kDeg};
    r.theta_min = -15.0 * kDeg;
    r.theta_max = 15.0 * kDeg;
    r.theta_step = 0.05 * kDeg;
    const Pattern p = radiate(disc(a, wavelength, 3.0, c.taper), 1.0, Polarisation::kX, r);
    const Cut& cut = p.cuts[0];
    // The cut against the closed form, point by point, down to −40 dB.
    const double peak = p.figures.peak_gain_dBi;
    for (const FieldPoint& fp : cut.points) {
      const double want = 20.0 * std::log10(std::abs(c.closed(ka * std::sin(fp.theta))));
      if (want < -40.0) continue;
      ASSERT_NEAR(fp.co_dB - peak, want, 0.01) << fp.theta / kDeg;
    }
    EXPECT_NEAR(cut.first_sidelobe_dB, c.sidelobe_dB, 0.01);
    EXPECT_NEAR(ka * std::sin(std::abs(cut.first_sidelobe_theta)), c.sidelobe_u, 1e-3);
    EXPECT_NEAR(cut.hpbw, 2.0 * std::asin(c.half_power_u / ka), 1e-4 * cut.hpbw);
    if (c.efficiency == 1.0) {
      // 58.9°·λ/Dm, the small-angle form (58.96° to the next digit), within 0.2%.
      EXPECT_NEAR(cut.hpbw / kDeg, 58.9 * wavelength / (2 * a), 0.002 * cut.hpbw / kDeg);
    }
    // The sheet's elements radiate as 1 − sin²θ·cos²φ in power, sin²θ/2 less on average around a
    // ring, where a scalar aperture's would not; the power the pattern carries past u falls as
    // J0² + J1² ≈ 2/(πu) for the uniform disc, so the sheet radiates less by about
    // ∫ (u/ka)²/2 · 2/(πu²) du ≈ 1/(π·ka) up to u = ka, and its directivity is that much higher
    // (0.5% at 20 λ). The taper's sidelobes fall as u⁻⁵ in power and leave (ka)⁻² of it.
    const double ideal = std::pow(kPi * 2.0 * a / wavelength, 2.0);
    const double obliquity = c.efficiency == 1.0 ? 1.0 / (kPi * ka) : 0.0;
    EXPECT_NEAR(std::pow(10.0, p.figures.directivity_dBi / 10.0) / ideal / c.efficiency, 1.0 + obliquity,
                3e-3);
    EXPECT_NEAR(p.figures.peak_theta, 0.0, 1e-7);
    // No cross-polar field on the axis of a linear current, and little within the beam.
    EXPECT_LT(p.figures.cross_peak_dB, -40.0);
  }
}

TEST(PatternAperture, FiguresStandStillAsTheSamplingDoubles) {
  const double wavelength = 1.0, a = 6.0;
  Request r;
  r.wavelength = wavelength;
  r.phi = {0.0, 90.0 * kDeg};
  r.theta_min = -20.0 * kDeg;
  r.theta_max = 20.0 * kDeg;
  r.theta_step = 0.1 * kDeg;
  const Pattern coarse = radiate(disc(a, wavelength, 3.0, parabolic), 1.0, Polarisation::kX, r);
  const Pattern fine = radiate(disc(a, wavelength, 6.0, parabolic), 1.0, Polarisation::kX, r);
  EXPECT_NEAR(coarse.figures.directivity_dBi, fine.figures.directivity_dBi, 1e-6);
  EXPECT_NEAR(coarse.cuts[1].first_sidelobe_dB, fine.cuts[1].first_sidelobe_dB, 1e-5);
  EXPECT_NEAR(coarse.cuts[0].hpbw, fine.cuts[0].hpbw, 1e-7);
}

TEST(PatternAperture, BadRequestsSayWhatIsWrong) {
  const Currents c = disc(2.0, 1.0, 3.0, uniform);
  const auto words = [&](auto change) {
    Request r;
    r.wavelength = 1.0;
    change(r);
    try {
      radiate(c, 1.0, Polarisation::kX, r);
    } catch (const PatternError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(words([](Request& r) { r.wavelength = 0; }), "the wavelength must be a positive number");
  EXPECT_EQ(words([](Request& r) { r.wavelength = std::nan(""); }), "the wavelength must be a positive number");
  EXPECT_EQ(words([](Request& r) { r.theta_step = 0; }), "the θ step must be a positive angle");
  EXPECT_EQ(words([](Request& r) { r.theta_step = -1e-3; }), "the θ step must be a positive angle");
  EXPECT_EQ(words([](Request& r) { r.theta_min = 0.2, r.theta_max = 0.1; }),
            "the θ range must run from a smaller angle to a larger one");
  EXPECT_EQ(words([](Request& r) { r.theta_max = 4.0; }), "the θ range must lie within ±180°");
  EXPECT_EQ(words([](Request& r) { r.phi.clear(); }), "at least one cut azimuth φ is needed");
  EXPECT_EQ(words([](Request& r) { r.theta_step = 1e-9; }),
            "the cuts ask for more points than a pattern holds (at most 2 million)");
  EXPECT_EQ(words([](Request& r) { r.uv_points = 5000; }), "the u–v grid must have from 0 to 1414 points a side");
  EXPECT_EQ(words([](Request& r) { r.sampling.main_density = 0.5; }),
            "the sampling density must lie between 1 and 64 points per wavelength");
  EXPECT_EQ(words([](Request& r) { r.threads = -2; }), "the thread count must lie between 0 and 1024");
  EXPECT_EQ(words([](Request&) {}), "no error");
}

}  // namespace
}  // namespace ombrelta::pattern

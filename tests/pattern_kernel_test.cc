// The radiation kernels (pattern/kernel.h): the near field against a short dipole's fields in
// closed form, the two builds (AVX2 and generic) against each other over phases up to 10⁴ rad,
// every bit of a pattern the same on any number of threads, and the two-step pattern standing
// still as the sampling doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "antenna/figures.h"
#include "geometry/forward.h"
#include "pattern/kernel.h"
#include "pattern/pattern.h"

namespace ombrelta::pattern {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
using Complex = std::complex<double>;

TEST(PatternKernel, NearFieldIsTheShortDipoles) {
  // A current element I·l along z at the origin (the kernel's sources carry I·l/(4π)); in
  // spherical coordinates about it, with η = 1 (Balanis, the infinitesimal dipole):
  //   E_r = I·l·cos θ/(2π r²)·(1 + 1/(jkr))·e^{−jkr}
  //   E_θ = j·k·I·l·sin θ/(4π r)·(1 + 1/(jkr) − 1/(kr)²)·e^{−jkr}
  //   H_φ = j·k·I·l·sin θ/(4π r)·(1 + 1/(jkr))·e^{−jkr}
  const double k = 2.0 * kPi, il = 1.0;
  const double zero = 0.0, jz = il / (4.0 * kPi);
  const detail::Sources s{&zero, &zero, &zero, &zero, &zero, &zero, &zero, &jz, &zero, 1};
  const double theta = 0.7, phi = 0.3;
  std::vector<double> x, y, z;
  const double radii[] = {0.05, 0.3, 1.0, 7.9, 50.0, 1234.5};  // kr from 0.3 to 7757
  for (const double r : radii) {
    x.push_back(r * std::sin(theta) * std::cos(phi));
    y.push_back(r * std::sin(theta) * std::sin(phi));
    z.push_back(r * std::cos(theta));
  }
  while (x.size() % detail::kLanes != 0) {
    x.push_back(1.0);
    y.push_back(1.0);
    z.push_back(1.0);
  }
  const std::size_t m = x.size();
  std::vector<double> h(6 * m), e(6 * m);
  for (const bool generic : {false, true}) {
    SCOPED_TRACE(generic);
    detail::use_generic(generic);
    detail::near_sums(s, k, detail::Observers{x.data(), y.data(), z.data(), m}, h.data(), e.data(), 0, m / detail::kLanes);
    for (std::size_t i = 0; i < std::size(radii); ++i) {
      const double r = radii[i];
      const Complex jkr(0.0, k * r), wave = std::exp(Complex(0.0, -k * r));
      const Complex er = il * std::cos(theta) / (2.0 * kPi * r * r) * (1.0 + 1.0 / jkr) * wave;
      const Complex et = Complex(0.0, k) * il * std::sin(theta) / (4.0 * kPi * r) * (1.0 + 1.0 / jkr - 1.0 / (k * r * k * r)) * wave;
      const Complex hp = Complex(0.0, k) * il * std::sin(theta) / (4.0 * kPi * r) * (1.0 + 1.0 / jkr) * wave;
      const Vec3 rh{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
      const Vec3 th{std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
      const Vec3 ph{-std::sin(phi), std::cos(phi), 0.0};
      const auto part = [&](const std::vector<double>& v, int c) { return Complex(v[2 * c * m + i], v[(2 * c + 1) * m + i]); };
      const Complex ec[3] = {part(e, 0), part(e, 1), part(e, 2)};
      const Complex hc[3] = {part(h, 0), part(h, 1), part(h, 2)};
      const auto along = [](const Complex (&v)[3], const Vec3& u) { return v[0] * u.x + v[1] * u.y + v[2] * u.z; };
      const double scale = std::abs(er) + std::abs(et);
      EXPECT_LT(std::abs(along(ec, rh) - er), 1e-12 * scale) << r;
      EXPECT_LT(std::abs(along(ec, th) - et), 1e-12 * scale) << r;
      EXPECT_LT(std::abs(along(ec, ph)), 1e-12 * scale) << r;
      EXPECT_LT(std::abs(along(hc, ph) - hp), 1e-12 * std::abs(hp)) << r;
      EXPECT_LT(std::abs(along(hc, rh)) + std::abs(along(hc, th)), 1e-12 * std::abs(hp)) << r;
    }
  }
  detail::use_generic(false);
}

TEST(PatternKernel, BuildsAgree) {
  // Sources spread over 300 wavelengths, phases up to 10⁴ rad: the AVX2 build's own sine and
  // cosine and its fused steps against the generic build's library calls and plain steps.
  constexpr std::size_t n = 500, m = 64;
  std::vector<double> src[9];
  for (std::size_t c = 0; c < 9; ++c) {
    for (std::size_t i = 0; i < n; ++i) src[c].push_back(std::sin(1.0 + 0.37 * static_cast<double>(i * (c + 3))) * (c < 3 ? 150.0 : 1.0));
  }
  std::vector<double> ox, oy, oz;
  for (std::size_t i = 0; i < m; ++i) {
    ox.push_back(10.0 * std::cos(0.1 * static_cast<double>(i)));
    oy.push_back(10.0 * std::sin(0.1 * static_cast<double>(i)));
    oz.push_back(200.0 + static_cast<double>(i));
  }
  const detail::Sources s{src[0].data(), src[1].data(), src[2].data(), src[3].data(), src[4].data(),
                          src[5].data(), src[6].data(), src[7].data(), src[8].data(), n};
  const detail::Observers o{ox.data(), oy.data(), oz.data(), m};
  std::vector<double> far[2], h[2], e[2];
  for (int b = 0; b < 2; ++b) {
    detail::use_generic(b == 1);
    far[b].resize(6 * m);
    h[b].resize(6 * m);
    e[b].resize(6 * m);
    detail::far_sums(s, o, far[b].data(), 0, m / detail::kLanes);
    detail::near_sums(s, 2.0 * kPi, o, h[b].data(), e[b].data(), 0, m / detail::kLanes);
  }
  detail::use_generic(false);
  for (const auto* v : {far, h, e}) {
    double scale = 0, worst = 0;
    for (std::size_t i = 0; i < 6 * m; ++i) {
      scale = std::max(scale, std::abs(v[1][i]));
      worst = std::max(worst, std::abs(v[0][i] - v[1][i]));
    }
    // Each term's phase to within about 1e-16·10⁴ rad: 1e-12 of the terms' sum of sizes.
    EXPECT_LT(worst, 1e-11 * scale * std::sqrt(static_cast<double>(n)));
  }
}

TEST(PatternKernel, ThreadsChangeNoBit) {
  const DoubleDesign d = forward_design(1.0, 45.0 * kDeg, 35.2368 * kDeg, 15.0 * kDeg);
  Request r;
  r.wavelength = d.DM / 25.0;
  r.theta_min = -4.0 * kDeg;
  r.theta_max = 4.0 * kDeg;
  r.theta_step = 0.05 * kDeg;
  Feed feed;
  feed.q = 30;
  feed.polarisation = Polarisation::kRhcp;
  r.threads = 1;
  const Pattern one = compute_pattern(classical(d), feed, r);
  r.threads = 3;
  const Pattern three = compute_pattern(classical(d), feed, r);
  EXPECT_EQ(one.figures.peak_gain_dBi, three.figures.peak_gain_dBi);
  EXPECT_EQ(one.figures.directivity_dBi, three.figures.directivity_dBi);
  EXPECT_EQ(one.figures.cross_peak_dB, three.figures.cross_peak_dB);
  EXPECT_EQ(one.figures.squint, three.figures.squint);
  EXPECT_EQ(one.figures.spillover_main, three.figures.spillover_main);
  for (std::size_t c = 0; c < one.cuts.size(); ++c) {
    EXPECT_EQ(one.cuts[c].hpbw, three.cuts[c].hpbw);
    for (std::size_t i = 0; i < one.cuts[c].points.size(); ++i) {
      ASSERT_EQ(one.cuts[c].points[i].co_dB, three.cuts[c].points[i].co_dB);
    }
  }
}

TEST(PatternKernel, ProgressRisesToTheEndOnTheCallersThread) {
  const DoubleDesign d = forward_design(1.0, 45.0 * kDeg, 35.2368 * kDeg, 15.0 * kDeg);
  Request r;
  r.wavelength = d.DM / 25.0;
  r.threads = 3;
  std::map<std::string, std::vector<double>> seen;
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  r.progress = [&](const char* stage, double fraction) {
    seen[stage].push_back(fraction);
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
  };
  Feed feed;
  feed.q = 30;
  compute_pattern(classical(d), feed, r);
  EXPECT_FALSE(elsewhere);
  for (const char* stage : {"main reflector", "sphere"}) {
    SCOPED_TRACE(stage);
    const std::vector<double>& f = seen[stage];
    ASSERT_GE(f.size(), 2u);
    EXPECT_TRUE(std::is_sorted(f.begin(), f.end()));
    EXPECT_EQ(f.back(), 1.0);
  }
}

TEST(PatternKernel, TwoStepStandsStillAsTheSamplingDoubles) {
  // The worked design at Dm 30 λ (Ds 4 λ, a subreflector small enough to diffract strongly).
  const DoubleDesign d = forward_design(1.0, 45.0 * kDeg, 35.2368 * kDeg, 15.0 * kDeg);
  Request r;
  r.wavelength = d.DM / 30.0;
  r.theta_min = -8.0 * kDeg;
  r.theta_max = 8.0 * kDeg;
  r.theta_step = 0.05 * kDeg;
  r.sphere = false;
  Feed feed;
  feed.q = antenna::feed_q_from_taper(-12.0, d.THE);
  const Pattern base = compute_pattern(classical(d), feed, r);
  r.sampling.sub_density *= 2;
  r.sampling.main_density *= 2;
  const Pattern fine = compute_pattern(classical(d), feed, r);
  EXPECT_GT(fine.figures.main_samples, 3 * base.figures.main_samples);
  EXPECT_NEAR(base.figures.peak_gain_dBi, fine.figures.peak_gain_dBi, 1e-3);
  EXPECT_NEAR(base.figures.cross_peak_dB, fine.figures.cross_peak_dB, 1e-2);
  EXPECT_NEAR(base.figures.spillover_main, fine.figures.spillover_main, 1e-4);
  for (std::size_t c = 0; c < base.cuts.size(); ++c) {
    EXPECT_NEAR(base.cuts[c].hpbw, fine.cuts[c].hpbw, 1e-5 * base.cuts[c].hpbw);
    EXPECT_NEAR(base.cuts[c].first_sidelobe_dB, fine.cuts[c].first_sidelobe_dB, 0.02);
  }
}

}  // namespace
}  // namespace ombrelta::pattern

// The antenna figures of a design (antenna/figures.h): feed and axes with the Mizuguchi tilt
// worked by hand, the feed in the beam, the horn's shadow by hand and by counting, the
// wavelength thresholds at both sides, and which figures each input opens.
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

DoubleDesign worked() { return forward_design(1.0, 45.0 * kDeg, 35.2368 * kDeg, 15.0 * kDeg); }
// A design whose feed point stands clear of the beam: the subreflector held 0.2 clear of it.
DoubleDesign clear_feed() { return forward_design(1.0, 30.0 * kDeg, 15.0 * kDeg, 10.0 * kDeg, 0.2); }

TEST(AntennaFigures, MizuguchiTiltByHand) {
  // tan(β₀/2) = ((e+1)/(e−1))·tan(α/2), worked by hand from each design's e and To:
  //   worked: e = 2.41623, (e+1)/(e−1) = 2.41218, tan 22.5° = 0.414214: β₀ = 89.952°;
  //   To 12°, THS 10°, Te 9°: e = (sin 9° + sin 10°)/sin 1° = 18.9133, k = 1.111648,
  //   tan 6° = 0.105104: β₀ = 2·atan 0.116839 = 13.328°.
  struct Case {
    DoubleDesign d;
    double beta0_deg;
    bool axis_off_sr, cone_misses, axis_off_sheet;
  };
  const Case kCases[] = {
      {worked(), 89.952, true, true, true},  // cos 89.95° < 1/e = 0.414: off the whole sheet
      {forward_design(1.0, 12.0 * kDeg, 10.0 * kDeg, 9.0 * kDeg), 13.328, true, false, false},
      {forward_design(1.0, 20.0 * kDeg, 15.0 * kDeg, 10.0 * kDeg), 29.720, true, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.beta0_deg);
    const Performance p = antenna_performance(c.d, {});
    EXPECT_DOUBLE_EQ(p.alpha, c.d.THO);
    EXPECT_EQ(p.beta, 0.0);
    EXPECT_NEAR(p.mizuguchi_beta / kDeg, c.beta0_deg, 1e-3);
    EXPECT_FALSE(p.mizuguchi_met);
    EXPECT_EQ(p.mizuguchi_axis_off_subreflector, c.axis_off_sr);
    EXPECT_EQ(p.mizuguchi_cone_misses_subreflector, c.cone_misses);
    EXPECT_EQ(p.mizuguchi_axis_off_sheet, c.axis_off_sheet);
  }
  // A centred design needs no tilt and meets the condition.
  EXPECT_TRUE(antenna_performance(forward_design(1.0, 0.0, 30.0 * kDeg, 10.0 * kDeg, -0.8), {}).mizuguchi_met);
}

TEST(AntennaFigures, FeedInTheBeam) {
  // Worked design: F2 = 2·C·(−cos 45°, sin 45°), y = 2·0.257386·0.707107 = 0.36400; the beam's
  // cross-section is the circle of radius Dm/2 = 0.757221 about XCEN = 0.92800: 0.564 from its
  // centre, 0.1932 inside. The design held 0.2 clear: y = 2·0.10894·0.5 = 0.10894, XCEN 0.54587,
  // Dm/2 = 0.28256: 0.43693 from the centre, 0.1544 outside.
  EXPECT_TRUE(antenna_performance(worked(), {}).feed_in_beam);
  EXPECT_NEAR(antenna_performance(worked(), {}).feed_beam_gap, -0.1932, 1e-4);
  EXPECT_FALSE(antenna_performance(clear_feed(), {}).feed_in_beam);
  EXPECT_NEAR(antenna_performance(clear_feed(), {}).feed_beam_gap, 0.1544, 1e-4);
}

// The shadow's area by counting: a grid over the ellipse's bounding box, the points inside both
// the ellipse and the aperture circle, each worth a cell.
double counted_fraction(const DoubleDesign& d, double horn) {
  const double y0 = 2.0 * d.C * std::sin(d.THO);
  const double ay = horn / 2.0 * std::cos(d.THO), az = horn / 2.0, R = d.DM / 2.0;
  constexpr int n = 3000;
  double count = 0;
  for (int i = 0; i < n; ++i) {
    const double u = -1.0 + (i + 0.5) * 2.0 / n;
    for (int j = 0; j < n; ++j) {
      const double v = -1.0 + (j + 0.5) * 2.0 / n;
      const double y = y0 + ay * u, z = az * v;
      if (u * u + v * v < 1.0 && std::hypot(y - d.XCEN, z) < R) count += 1.0;
    }
  }
  return count * (4.0 * ay * az / (n * double{n})) / (kPi * R * R);
}

TEST(AntennaFigures, HornShadow) {
  struct Case {
    DoubleDesign d;
    double horn;
    double want;  // by hand; negative: by counting
  };
  const DoubleDesign w = worked();
  const DoubleDesign c = clear_feed();
  const Case kCases[] = {
      // Wholly inside: the ellipse (D/2)²·cos To·π over the circle (Dm/2)²·π.
      {w, 0.05, 0.05 * 0.05 * std::cos(45.0 * kDeg) / (w.DM * w.DM)},
      // Clear: the shadow's half axis in y, 0.1·cos 30° = 0.0866, is short of the 0.1544 gap.
      {c, 0.2, 0.0},
      // Partly in the beam.
      {c, 0.4, -1.0},
      {w, 0.6, -1.0},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.horn);
    AntennaInputs in;
    in.horn_diameter = k.horn;
    const Performance p = antenna_performance(k.d, in);
    const double want = k.want >= 0.0 ? k.want : counted_fraction(k.d, k.horn);
    EXPECT_NEAR(*p.horn_blocked_fraction, want, k.want >= 0.0 ? 1e-14 : 2e-4 * want);
    // Without a feed pattern, the uniform aperture's efficiency.
    EXPECT_TRUE(p.blockage_from_uniform_aperture);
    EXPECT_NEAR(*p.blockage_efficiency, (1.0 - want) * (1.0 - want), 1e-3 * want + 1e-14);
    // The quadrature converges as its step halves where the boundaries cross.
    const double finer = horn_shadow(k.d, k.horn, std::nan(""), 0.0, 2 * kShadowPanels).area_fraction;
    EXPECT_NEAR(finer, *p.horn_blocked_fraction, 1e-12 * want + 1e-15);
  }
}

// The area of the lens where two circles overlap, radii r and R, centres d apart (|R − r| < d <
// R + r): each circle's sector over the common chord less its triangle, summed,
//   r²·acos((d² + r² − R²)/(2·d·r)) + R²·acos((d² + R² − r²)/(2·d·R))
//     − ½·√((−d + r + R)·(d + r − R)·(d − r + R)·(d + r + R)).
double lens_area(double r, double R, double d) {
  return r * r * std::acos((d * d + r * r - R * R) / (2.0 * d * r)) +
         R * R * std::acos((d * d + R * R - r * r) / (2.0 * d * R)) -
         0.5 * std::sqrt((-d + r + R) * (d + r - R) * (d - r + R) * (d + r + R));
}

TEST(AntennaFigures, HornShadowAcrossTheRim) {
  // With To = 0 the shadow is a disc (half axes D/2·cos 0 = D/2 both ways) about F2's shadow
  // point, y = 2·C·sin 0 = 0, and the aperture the circle of radius Dm/2 about XCEN: a lens of two
  // circles, in closed form. Both circles are set by hand (Dm 1, so R = 0.5; a horn of 0.2, r =
  // 0.1), XCEN placing the shadow's centre on the rim (d = 0.5: just under half the disc inside,
  // the rim being convex), and outside it (d = 0.55: the rays from the centre touch the aperture
  // circle, the second kind of cut of the quadrature); near the rim on either side, where a
  // quadrature about the centre is hardest. At d = 0.5 by hand:
  //   0.01·acos(0.1) + 0.25·acos(0.98) − ½·√(0.1·0.1·0.9·1.1)
  //     = 0.01·1.470629 + 0.25·0.200335 − 0.049749 = 0.014706 + 0.050084 − 0.049749 = 0.015041,
  // of the aperture's π/4: 1.9151%, a little under half the disc's 0.01·π (3.1416e-2, 4% of it).
  DoubleDesign d = forward_design(1.0, 0.0, 30.0 * kDeg, 10.0 * kDeg, -0.8);
  d.DM = 1.0;
  struct Case {
    double xcen;
    double want;
  };
  const Case kCases[] = {
      {0.5, lens_area(0.1, 0.5, 0.5) / (kPi * 0.25)},
      {-0.55, lens_area(0.1, 0.5, 0.55) / (kPi * 0.25)},  // the aperture on the other side
      {0.45, lens_area(0.1, 0.5, 0.45) / (kPi * 0.25)},   // the centre inside
      {0.49999999, lens_area(0.1, 0.5, 0.49999999) / (kPi * 0.25)},  // just inside: the chords bend
      {0.4999, lens_area(0.1, 0.5, 0.4999) / (kPi * 0.25)},            // steeply about t = 90°
      {0.50001, lens_area(0.1, 0.5, 0.50001) / (kPi * 0.25)},
  };
  EXPECT_NEAR(kCases[0].want, 0.015041 / (kPi / 4.0), 1e-5);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.xcen);
    d.XCEN = c.xcen;
    EXPECT_NEAR(horn_shadow(d, 0.2, std::nan(""), 0.0).area_fraction, c.want, 1e-12 * c.want);
  }

  // A slight offset turns the disc into an ellipse of half axes 0.1·cos To across and 0.1 along z,
  // about y = 2·C·sin To: it contains the disc of the smaller half axis and lies in that of the
  // larger, so its area inside the aperture lies between theirs.
  d = forward_design(1.0, 0.2 * kDeg, 30.0 * kDeg, 10.0 * kDeg, -0.8);
  d.DM = 1.0;
  const double y0 = 2.0 * d.C * std::sin(d.THO);
  for (const double gap : {0.5, 0.55, 0.45}) {
    SCOPED_TRACE(gap);
    d.XCEN = y0 + gap;
    const double area = horn_shadow(d, 0.2, std::nan(""), 0.0).area_fraction * (kPi * 0.25);
    EXPECT_GT(area, lens_area(0.1 * std::cos(d.THO), 0.5, gap));
    EXPECT_LT(area, lens_area(0.1, 0.5, gap));
  }
}

TEST(AntennaFigures, BlockageWithTheApertureDistribution) {
  // A small horn wholly inside: the blocked share of ∫ √I dA is its area times √I at its centre
  // (F2's shadow point), over ∫ √I dA, to second order in its size.
  const DoubleDesign d = worked();
  AntennaInputs in;
  in.horn_diameter = 0.02;
  in.feed_q = 33.2;
  const Performance p = antenna_performance(d, in);
  EXPECT_FALSE(p.blockage_from_uniform_aperture);
  const Reflectors r = reflectors(d);
  const ConeFigures c = cone_figures(r, 0.0, d.THE, 33.2);
  const double area = kPi * 0.01 * 0.01 * std::cos(d.THO);
  const double share = area * std::sqrt(aperture_intensity(r, 33.2, r.F2.y, 0.0)) / c.amplitude;
  EXPECT_NEAR(*p.blockage_efficiency, (1.0 - share) * (1.0 - share), 1e-3 * share);
  EXPECT_NEAR(*p.aperture_efficiency,
              *p.spillover_efficiency * *p.illumination_efficiency * *p.blockage_efficiency, 1e-15);
}

TEST(AntennaFigures, WavelengthThresholds) {
  // Worked design: Ds = 0.200001, Dm = 1.514441.
  const DoubleDesign d = worked();
  struct Case {
    double lambda;
    bool ds_small, dm_small;
  };
  const Case kCases[] = {
      {d.DS / 9.99, true, false},  // Dm is 75.6 λ there
      {d.DS / 10.01, false, false},
      {d.DM / 19.99, true, true},
      {d.DM / 20.01, true, false},  // Ds is 2.6 λ
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lambda);
    AntennaInputs in;
    in.wavelength = c.lambda;
    const Performance p = antenna_performance(d, in);
    EXPECT_EQ(*p.subreflector_small, c.ds_small);
    EXPECT_EQ(*p.main_reflector_small, c.dm_small);
  }
  AntennaInputs in;
  in.wavelength = 0.025;  // 12 GHz in metres
  const Performance p = antenna_performance(d, in);
  EXPECT_NEAR(*p.Dm_wavelengths, 60.578, 1e-3);
  EXPECT_NEAR(*p.Ds_wavelengths, 8.000, 1e-3);
  EXPECT_NEAR(*p.Lm_wavelengths, 26.272, 1e-3);
}

TEST(AntennaFigures, WhatEachInputOpens) {
  const DoubleDesign d = worked();
  const Performance none = antenna_performance(d, {});
  EXPECT_TRUE(none.traced);
  EXPECT_FALSE(none.horn_blocked_fraction || none.blockage_efficiency || none.wavelength ||
               none.Dm_wavelengths || none.subreflector_small || none.feed_q ||
               none.spillover_efficiency || none.illumination_efficiency ||
               none.aperture_efficiency || none.gain_dBi || none.edge_illumination_min_dB ||
               none.cross_polar_integrated_dB);
  // The peak needs the geometry alone: −11.37 dB on the worked design (tan(2·asin(tan(β₀/2)·
  // tan 7.5°)) = 0.2701).
  EXPECT_NEAR(none.cross_polar_peak_dB, 20.0 * std::log10(0.27015), 1e-3);

  // A −10 dB edge taper at Te = 15°: q = −10/(20·log10 cos 15°) = 33.2089.
  AntennaInputs taper;
  taper.feed_taper_dB = -10.0;
  const Performance t = antenna_performance(d, taper);
  EXPECT_NEAR(*t.feed_q, 33.2089, 1e-4);
  EXPECT_FALSE(t.gain_dBi);
  EXPECT_NEAR(*t.aperture_efficiency, *t.spillover_efficiency * *t.illumination_efficiency, 1e-15);
  // The edge lies between the feed's own −10 dB and lower: the aperture adds its space loss.
  EXPECT_LT(*t.edge_illumination_min_dB, *t.edge_illumination_max_dB);
  EXPECT_LT(*t.edge_illumination_max_dB, 0.0);

  // With a wavelength the gain, (π·Dm/λ)²·η in dBi.
  taper.wavelength = 0.025;
  const Performance g = antenna_performance(d, taper);
  const double ratio = kPi * d.DM / 0.025;
  EXPECT_NEAR(*g.gain_dBi, 10.0 * std::log10(ratio * ratio * *g.aperture_efficiency), 1e-12);
}

TEST(AntennaFigures, FeedQWinsOverTheTaper) {
  // q 5 given beside a −10 dB taper (which alone means q 33.21): the spillover is q 5's,
  // 1 − cos^11 15° = 1 − 0.965926^11 = 1 − 0.682938 = 0.317062.
  AntennaInputs in;
  in.feed_q = 5.0;
  in.feed_taper_dB = -10.0;
  const Performance p = antenna_performance(worked(), in);
  EXPECT_EQ(*p.feed_q, 5.0);
  EXPECT_NEAR(*p.spillover_efficiency, 0.317062, 1e-6);
}

TEST(AntennaFigures, SpilloverOfASmallCone) {
  // With n = 2q + 1, ln cos T = −T²/2 − T⁴/12 − …, and 1 − cos^n T = −expm1(n·ln cos T)
  //   = n·T²/2 + n·T⁴/12 − n²·T⁴/8 + O(n³·T⁶),
  // which for n = 1 is 1 − cos T = T²/2 − T⁴/24 and for n = 2 is sin² T = T² − T⁴/3, as it must.
  // At these cones the terms left out are below 1e-16 of the sum; a difference taken against 1
  // keeps only the digits that the cosine, rounded near 1, holds (four at T = 1e-6).
  struct Case {
    double q, Te;
  };
  constexpr Case kCases[] = {{0.0, 1e-6}, {0.5, 1e-4}, {10.0, 1e-5}, {100.0, 1e-6}, {2.0, 1e-8}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Te);
    const double n = 2.0 * c.q + 1.0;
    const double t2 = c.Te * c.Te;
    const double want = n * t2 / 2.0 + n * t2 * t2 / 12.0 - n * n * t2 * t2 / 8.0;
    EXPECT_NEAR(spillover_efficiency(c.q, c.Te), want, 1e-14 * want);
  }
  // The whole hemisphere holds all the power; the other end of the range.
  EXPECT_EQ(spillover_efficiency(3.0, kPi / 2.0), 1.0);
}

TEST(AntennaFigures, IntegratedCrossPolarisationIsAPowerRatio) {
  // By the Möbius maps of figures.cc, the field of the feed direction ζ = tan(θ/2)·e^(iφ) reaches
  // the aperture turned by ψ = 2·arg(1 + g·ζ) from the axis ray's, g = tan(β₀/2) for the untilted
  // feed (a map the tracer confirms: CrossPolarPeakWithoutInputsIsTheTracersPeak). A unit field
  // turned by ψ has co- and cross-polar parts cos ψ and sin ψ, so with the feed's power
  // U = cos^2q θ, the integrated level is
  //   10·log10(∫ U·sin² ψ dΩ / ∫ U·cos² ψ dΩ),
  // here by the midpoint rule on the cone, far from the tracer's quadrature.
  struct Case {
    DoubleDesign d;
    double q;
  };
  const Case kCases[] = {{worked(), 10.0}, {clear_feed(), 33.0}, {forward_design(1.0, 12.0 * kDeg, 10.0 * kDeg, 9.0 * kDeg), 4.0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.q);
    const double g = std::tan(mizuguchi_beta(c.d.THO, c.d.ECC) / 2.0);
    constexpr int n_theta = 400, n_phi = 256;
    double cross = 0.0, co = 0.0;
    for (int i = 0; i < n_theta; ++i) {
      const double theta = (i + 0.5) * c.d.THE / n_theta;
      const double t = std::tan(theta / 2.0);
      const double weight = std::pow(std::cos(theta), 2.0 * c.q) * std::sin(theta);
      for (int j = 0; j < n_phi; ++j) {
        const double phi = (j + 0.5) * 2.0 * kPi / n_phi;
        const double psi = 2.0 * std::atan2(g * t * std::sin(phi), 1.0 + g * t * std::cos(phi));
        cross += weight * std::sin(psi) * std::sin(psi);
        co += weight * std::cos(psi) * std::cos(psi);
      }
    }
    AntennaInputs in;
    in.feed_q = c.q;
    const Performance p = antenna_performance(c.d, in);
    EXPECT_NEAR(*p.cross_polar_integrated_dB, 10.0 * std::log10(cross / co), 1e-4);
  }
}

TEST(AntennaFigures, CrossPolarPeakWithoutInputsIsTheTracersPeak) {
  // Without a feed pattern or a horn the peak comes from its closed form, no ray traced; with a
  // horn the cone is traced. The two agree, and both agree with the tracer for a tilted feed.
  struct Case {
    DoubleDesign d;
    double tilt_share;  // the feed tilted by this share of β₀ in the tracer
  };
  const Case kCases[] = {
      {worked(), 0.0},
      {clear_feed(), 0.0},
      {forward_design(1.0, 20.0 * kDeg, 15.0 * kDeg, 10.0 * kDeg), 0.5},
      {forward_design(2.0, 70.0 * kDeg, 40.0 * kDeg, 25.0 * kDeg), 0.0},
      {forward_design(1.0, 12.0 * kDeg, 10.0 * kDeg, 9.0 * kDeg), 1.5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.d.THO / kDeg);
    const Performance closed = antenna_performance(c.d, {});
    AntennaInputs horn;
    horn.horn_diameter = 1e-3;
    const Performance traced = antenna_performance(c.d, horn);
    EXPECT_TRUE(closed.traced);
    EXPECT_TRUE(traced.traced);
    EXPECT_NEAR(closed.cross_polar_peak_dB, traced.cross_polar_peak_dB, 1e-9);
    const double beta0 = mizuguchi_beta(c.d.THO, c.d.ECC);
    const double tilt = c.tilt_share * beta0;
    const ConeFigures cone = cone_figures(reflectors(c.d), tilt, c.d.THE, 0.0);
    ASSERT_TRUE(cone.complete);
    EXPECT_NEAR(closed_cross_polar_peak(c.d, tilt, beta0), cone.cross_peak, 1e-12);
  }
  // To 90°, THS 80°: tan(β₀/2)·tan(Te/2) = tan 45°·tan 40° = 0.839 > 1/√2, some field of the cone
  // is turned by 90° and the ratio has no bound.
  const DoubleDesign steep = forward_design(1.0, 90.0 * kDeg, 80.0 * kDeg, 30.0 * kDeg);
  EXPECT_NEAR(std::tan(mizuguchi_beta(steep.THO, steep.ECC) / 2.0) * std::tan(steep.THE / 2.0),
              std::tan(40.0 * kDeg), 1e-12);
  EXPECT_TRUE(std::isinf(closed_cross_polar_peak(steep, 0.0, mizuguchi_beta(steep.THO, steep.ECC))));
  // No hyperbola: no value.
  DoubleDesign flat = worked();
  flat.ECC = 1.0;
  EXPECT_TRUE(std::isnan(closed_cross_polar_peak(flat, 0.0, 1.0)));
  EXPECT_FALSE(antenna_performance(flat, {}).traced);
}

TEST(AntennaFigures, UntraceableDesign) {
  // A ≥ C is no hyperbola: no ray meets a subreflector, and every traced figure is not a number.
  DoubleDesign d = worked();
  d.A = d.C;
  AntennaInputs in;
  in.feed_q = 10.0;
  in.horn_diameter = 0.05;
  const Performance p = antenna_performance(d, in);
  EXPECT_FALSE(p.traced);
  EXPECT_TRUE(std::isnan(p.cross_polar_peak_dB));
  EXPECT_TRUE(std::isnan(*p.cross_polar_integrated_dB));
  EXPECT_TRUE(std::isnan(*p.illumination_efficiency));
  EXPECT_TRUE(std::isnan(*p.edge_illumination_min_dB));
  EXPECT_TRUE(std::isnan(*p.blockage_efficiency));
  EXPECT_TRUE(std::isnan(*p.aperture_efficiency));
  // What the closed forms give stays.
  EXPECT_NEAR(*p.spillover_efficiency, 1.0 - std::pow(std::cos(d.THE), 21.0), 1e-15);
}

}  // namespace
}  // namespace ombrelta::antenna

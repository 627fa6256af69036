// The antenna figures of a family design (antenna/figures.h) against computations made another
// way: the classical Cassegrain against the figures of the same design's DoubleDesign (which
// trace the hyperboloid by its own tracer), the compensated designs' cross-polarisation by the
// vector tracer over the cone, the Gregorian's illumination from the areas of traced ray tubes,
// and the feed's clearance by hand from the heights of F2 and of the lower edge's ray.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "antenna/aperture.h"
#include "antenna/conic_trace.h"
#include "antenna/figures.h"
#include "complete/families.h"
#include "geometry/forward.h"

namespace ombrelta {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

// The classical Cassegrain through the family path gives today's figures: the conic tracer and
// the hyperboloid's own tracer, the family's forward model and the classical one, meet to rounding.
TEST(FamilyFigures, ClassicalCassegrainIsTodays) {
  struct Case {
    double F, To, THS, Te, h, horn;
  };
  constexpr Case kCases[] = {
      {1, 45, 35.2368, 15, 0, 0.05},
      {0.9, 40, 20, 8, 0.02, 0.2},  // a margin, a horn whose shadow reaches the beam
      {2, 60, 25, 12, 0, 0.0},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.To);
    const DoubleDesign d = forward_design(k.F, k.To * kDeg, k.THS * kDeg, k.Te * kDeg, k.h);
    const FamilyDesign f = family_design(d);
    antenna::AntennaInputs in;
    in.feed_taper_dB = -12;
    in.wavelength = d.DM / 80;
    if (k.horn > 0) in.horn_diameter = k.horn;
    const antenna::Performance want = antenna::antenna_performance(d, in);
    const antenna::Performance got = antenna::antenna_performance(f, in);
    ASSERT_TRUE(got.traced);
    const auto near = [](double a, double b) { EXPECT_NEAR(a, b, 1e-12 * std::fabs(b)); };
    near(*got.spillover_efficiency, *want.spillover_efficiency);
    near(*got.illumination_efficiency, *want.illumination_efficiency);
    near(*got.aperture_efficiency, *want.aperture_efficiency);
    near(*got.blockage_efficiency, *want.blockage_efficiency);
    EXPECT_NEAR(*got.horn_blocked_fraction, *want.horn_blocked_fraction, 1e-12);
    EXPECT_NEAR(*got.gain_dBi, *want.gain_dBi, 1e-10);
    EXPECT_NEAR(*got.edge_illumination_min_dB, *want.edge_illumination_min_dB, 1e-9);
    EXPECT_NEAR(*got.edge_illumination_max_dB, *want.edge_illumination_max_dB, 1e-9);
    EXPECT_NEAR(got.cross_polar_peak_dB, want.cross_polar_peak_dB, 1e-9);
    EXPECT_NEAR(*got.cross_polar_integrated_dB, *want.cross_polar_integrated_dB, 1e-9);
    near(got.feed_beam_gap, want.feed_beam_gap);
    near(got.mizuguchi_beta, want.mizuguchi_beta);
    EXPECT_EQ(got.mizuguchi_met, want.mizuguchi_met);
    EXPECT_EQ(got.mizuguchi_axis_off_subreflector, want.mizuguchi_axis_off_subreflector);
    EXPECT_FALSE(got.cross_polar_none);

    // With no input the peak is the traced cone's, today's the closed form's.
    const antenna::Performance bare = antenna::antenna_performance(f, {});
    EXPECT_NEAR(bare.cross_polar_peak_dB, antenna::antenna_performance(d, {}).cross_polar_peak_dB, 1e-9);
  }
}

// The cross-polar peak without a pattern or a horn comes from the closed form: in every family,
// over a box of designs, it is the peak of the cone traced through the family's own conic by the
// vector tracer, ray by ray (cone_cross_polar), the classical families' levels and the
// compensated ones' rounding alike.
TEST(FamilyFigures, ClosedFormCrossPolarIsTheTracedCones) {
  const double lows[] = {10, 3, 2};
  for (const Family family : {Family::kClassicalCassegrain, Family::kCompensatedCassegrain, Family::kClassicalGregorian,
                              Family::kCompensatedGregorian}) {
    int compared = 0;
    for (int i = 0; i < 128; ++i) {
      // A lattice of the box: To 10° to 80°, THS 3° to 43° below To, Te 2° to 27°.
      const double To = (lows[0] + 70.0 * ((i * 37) % 128) / 127.0) * kDeg;
      const double THS = std::min(lows[1] + 40.0 * ((i * 11) % 128) / 127.0, To / kDeg - 1.0) * kDeg;
      const double Te = (lows[2] + 25.0 * ((i * 23) % 128) / 127.0) * kDeg;
      const double h = family == Family::kCompensatedGregorian ? 2 * std::tan((To - THS) / 2) + 0.1 : 0.0;
      const FamilyDesign d = family_design(family, 1.0, To, THS, Te, h);
      if (!std::isfinite(d.ECC) || !family_failures(d).empty()) continue;
      const antenna::ConeCrossPolar traced =
          antenna::cone_cross_polar(antenna::conic_reflectors(d), antenna::family_feed_axis(d), d.THE);
      if (!traced.complete) continue;
      const antenna::Performance p = antenna::antenna_performance(d, {});
      SCOPED_TRACE(std::string(family_name(family)) + " To " + std::to_string(To / kDeg) + " THS " +
                   std::to_string(THS / kDeg) + " Te " + std::to_string(Te / kDeg));
      const double closed = std::pow(10.0, p.cross_polar_peak_dB / 20.0);
      EXPECT_NEAR(closed, traced.peak, 1e-12 * std::max(1.0, traced.peak));
      EXPECT_EQ(p.cross_polar_none, is_compensated(family));
      ++compared;
    }
    EXPECT_GE(compared, 12) << family_name(family);
  }
}

// The compensated families: the tracer over the whole cone finds no cross-polarisation, and the
// figures say so; the classical design of the same angles keeps its level.
TEST(FamilyFigures, CompensatedDesignsHaveNone) {
  for (const Family family : {Family::kCompensatedCassegrain, Family::kCompensatedGregorian}) {
    for (const double To : {25.0, 35.0, 45.0}) {
      for (const double Te : {9.0, 12.0}) {
        SCOPED_TRACE(std::string(family_name(family)) + " " + std::to_string(To) + " " + std::to_string(Te));
        // The compensated Gregorian's margin, the subreflector's clearance below the beam, must
        // exceed the lower edge's height 2·F·tan((To − THS)/2).
        const double h = family == Family::kCompensatedGregorian ? 2 * std::tan(0.2 * To * kDeg) + 0.05 : 0.0;
        const FamilyDesign d = family_design(family, 1.0, To * kDeg, 0.6 * To * kDeg, Te * kDeg, h);
        ASSERT_TRUE(family_failures(d).empty());
        const antenna::Performance bare = antenna::antenna_performance(d, {});
        EXPECT_LT(bare.cross_polar_peak_dB, -200);
        EXPECT_TRUE(bare.mizuguchi_met);
        EXPECT_TRUE(bare.cross_polar_none);
        antenna::AntennaInputs in;
        in.feed_taper_dB = -10;
        const antenna::Performance p = antenna::antenna_performance(d, in);
        EXPECT_LT(p.cross_polar_peak_dB, -200);
        EXPECT_LT(*p.cross_polar_integrated_dB, -300);
        EXPECT_TRUE(p.cross_polar_none);

        const Family classical =
            is_gregorian(family) ? Family::kClassicalGregorian : Family::kClassicalCassegrain;
        const FamilyDesign c = family_design(classical, 1.0, To * kDeg, 0.6 * To * kDeg, 0.5 * To * kDeg * 0.6);
        const antenna::Performance pc = antenna::antenna_performance(c, {});
        EXPECT_FALSE(pc.mizuguchi_met);
        EXPECT_FALSE(pc.cross_polar_none);
        EXPECT_GT(pc.cross_polar_peak_dB, -60);
      }
    }
  }
}

// The illumination efficiency of a Gregorian from traced power in cells: the feed's cone cut into
// cells of θ and φ, each cell's corners traced to the aperture; the cell's power U·ΔΩ lands on the
// quadrilateral of its corners, whose area (the shoelace formula) gives the intensity. No Jacobian
// formula and no quadrature rule of the figures is used.
double illumination_by_cells(const FamilyDesign& d, double q) {
  const antenna::ConicReflectors r = antenna::conic_reflectors(d);
  const Vec3 axis = antenna::family_feed_axis(d);
  constexpr int kTheta = 300;
  constexpr int kPhi = 600;
  constexpr std::size_t kRow = kPhi + 1;
  std::vector<Vec3> points(std::size_t{kTheta + 1} * kRow);
  for (int i = 0; i <= kTheta; ++i) {
    for (int j = 0; j <= kPhi; ++j) {
      const Vec3 dir = antenna::cone_direction(axis, d.THE * i / kTheta, 2 * std::numbers::pi * j / kPhi);
      const antenna::TracedRay3 t = antenna::trace_conic_ray(r, dir, Vec3{0, 0, 1});
      points[static_cast<std::size_t>(i) * kRow + static_cast<std::size_t>(j)] = t.mr_point;
    }
  }
  const auto at = [&](int i, int j) { return points[static_cast<std::size_t>(i) * kRow + static_cast<std::size_t>(j)]; };
  double amplitude = 0;
  double power = 0;
  for (int i = 0; i < kTheta; ++i) {
    const double t0 = d.THE * i / kTheta;
    const double t1 = d.THE * (i + 1) / kTheta;
    // The power of a cos^q field in the cell: ∫ cos^2q θ sin θ dθ over [t0, t1] in closed form,
    // times the cell's Δφ.
    const double n = 2 * q + 1;
    const double band = (std::pow(std::cos(t0), n) - std::pow(std::cos(t1), n)) / n * (2 * std::numbers::pi / kPhi);
    for (int j = 0; j < kPhi; ++j) {
      const Vec3 a = at(i, j);
      const Vec3 b = at(i + 1, j);
      const Vec3 c = at(i + 1, j + 1);
      const Vec3 e = at(i, j + 1);
      const double area = 0.5 * std::fabs((a.y * b.z - b.y * a.z) + (b.y * c.z - c.y * b.z) +
                                          (c.y * e.z - e.y * c.z) + (e.y * a.z - a.y * e.z));
      amplitude += std::sqrt(band * area);
      power += band;
    }
  }
  return amplitude * amplitude / (std::numbers::pi * d.DM * d.DM / 4 * power);
}

TEST(FamilyFigures, GregorianIlluminationByCountingTracedPower) {
  for (const Family family : {Family::kClassicalGregorian, Family::kCompensatedGregorian}) {
    SCOPED_TRACE(family_name(family));
    const FamilyDesign d = family_design(family, 1.0, 40 * kDeg, 22 * kDeg, 12 * kDeg,
                                         family == Family::kCompensatedGregorian ? 2 * std::tan(9 * kDeg) + 0.05 : 0.0);
    ASSERT_TRUE(family_failures(d).empty());
    antenna::AntennaInputs in;
    in.feed_taper_dB = -12;
    const antenna::Performance p = antenna::antenna_performance(d, in);
    ASSERT_TRUE(p.traced);
    const double q = *p.feed_q;
    EXPECT_NEAR(*p.illumination_efficiency, illumination_by_cells(d, q), 2e-5);
    EXPECT_LT(*p.illumination_efficiency, 1.0);
  }
}

// The feed's clearance by hand, the worked compensated Cassegrain (F 0.9, α −10°, e 2.5, Te 12°:
// To 39.1522°, THS 23.6573°, C 0.227967): the beam's lower edge is the ray from the main
// reflector's lower edge, at 2·F·tan((To − THS)/2) = 1.8·tan(7.74745°) = 0.244888; F2 stands at
// 2·C·sin α = 0.455934·sin(−10°) = −0.079172, so 0.324060 below the beam, outside it. The feed
// axis at α + β = −10° − 23.0757° = −33.0757° has cos 0.837950: a horn of diameter D reaches
// D/2·0.837950 above F2 in the beam's projection.
TEST(FamilyFigures, FeedClearanceByHand) {
  const FamilyDesign d =
      family_design(Family::kCompensatedCassegrain, 0.9, 39.1522 * kDeg, 23.6573 * kDeg, 12 * kDeg);
  EXPECT_NEAR(d.ALPHA, -10 * kDeg, 1e-5);
  EXPECT_NEAR(d.BETA, -23.0757 * kDeg, 1e-5);
  struct Case {
    double horn, want;
  };
  constexpr Case kCases[] = {
      {0.1, 0.324060 - 0.05 * 0.837950},
      {1.0, 0.324060 - 0.5 * 0.837950},  // a horn that reaches into the beam
  };
  antenna::AntennaInputs none;
  EXPECT_NEAR(antenna::antenna_performance(d, none).feed_beam_gap, 0.324060, 1e-5);
  EXPECT_FALSE(antenna::antenna_performance(d, none).feed_in_beam);
  EXPECT_FALSE(antenna::antenna_performance(d, none).horn_beam_gap);
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.horn);
    antenna::AntennaInputs in;
    in.horn_diameter = k.horn;
    const antenna::Performance p = antenna::antenna_performance(d, in);
    EXPECT_NEAR(*p.horn_beam_gap, k.want, 1e-5);  // the worked values' rounding
    EXPECT_EQ(*p.horn_blocked_fraction > 0, k.want < 0);
  }
  // The classical design of the same Dm, F, To and Te has F2 0.24 inside the beam.
  const FamilyDesign c = family_design(Family::kClassicalCassegrain, 0.9, 39.1522 * kDeg, 23.6573 * kDeg, 12 * kDeg);
  const antenna::Performance pc = antenna::antenna_performance(c, none);
  EXPECT_TRUE(pc.feed_in_beam);
  EXPECT_NEAR(pc.feed_beam_gap, -0.24, 0.005);
}

// The subreflector's shadow, claimed out of the beam while CLR ≥ 0 (figures.h): its rim traced at
// every azimuth of the feed's cone stands outside the beam's circle, nearest by CLR.
TEST(FamilyFigures, SubreflectorRimStandsOutOfTheBeam) {
  for (const Family family : {Family::kClassicalCassegrain, Family::kCompensatedCassegrain}) {
    for (const double h : {0.0, 0.02}) {
      SCOPED_TRACE(std::string(family_name(family)) + " " + std::to_string(h));
      const FamilyDesign d = family_design(family, 0.9, 39.1522 * kDeg, 23.6573 * kDeg, 12 * kDeg, h);
      const antenna::ConicReflectors r = antenna::conic_reflectors(d);
      const Vec3 axis = antenna::family_feed_axis(d);
      double least = std::numeric_limits<double>::infinity();
      for (int j = 0; j < 3600; ++j) {
        const Vec3 dir = antenna::cone_direction(axis, d.THE, 2 * std::numbers::pi * j / 3600);
        const antenna::TracedRay3 t = antenna::trace_conic_ray(r, dir, Vec3{0, 0, 1});
        ASSERT_TRUE(t.complete);
        least = std::min(least, std::hypot(t.sr_point.y - d.XCEN, t.sr_point.z) - d.DM / 2);
      }
      EXPECT_NEAR(least, h, 1e-12);
    }
  }
}

}  // namespace
}  // namespace ombrelta

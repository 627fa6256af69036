// The two-step physical optics of pattern/pattern.h against computations made another way: the
// power the main reflector radiates over the sphere against the flux the surfaces take; the PO
// gain and spillover of a large antenna against geometrical optics (antenna/figures.h); the
// cross-polarisation of a classical design against its aperture field integrated over the
// aperture (the aperture-field method, with antenna/reflectors.h's tracer), and against a
// compensated design's; the circular beam's squint against the equivalent paraboloid's closed
// form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "antenna/figures.h"
#include "antenna/reflectors.h"
#include "geometry/forward.h"
#include "pattern/pattern.h"

namespace ombrelta::pattern {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

Request cuts_only(double wavelength, double half_range, double step) {
  Request r;
  r.wavelength = wavelength;
  r.theta_min = -half_range;
  r.theta_max = half_range;
  r.theta_step = step;
  r.sphere = false;
  return r;
}

// The compensated design of the feed-tilt family's worked example: F 0.9, the subreflector's
// axis at α = 10° from the paraboloid's, e = 2.5, C 0.227967, Te 12°, the feed tilted by
// β = 23.0757° (tan(β/2) = ((e+1)/(e−1))·tan(α/2)). Traced (the test below), the subreflector
// axis stands on the side of the paraboloid axis away from the main reflector, F2 = 2C·(−cos α,
// −sin α, 0), and the feed axis turns from F2 → F1 by β further from the paraboloid axis, to
// (cos(α + β), sin(α + β), 0): so placed the main reflector's rim runs from 15.4949° to 62.8095°
// seen from F1 (To 39.1522°, THS 23.6573°, Dm 0.854043) and the subreflector's chord is 0.206225.
// The opposite senses give Dm 1.011083.
constexpr double kAlpha = 10.0 * kDeg, kEcc = 2.5, kC = 0.227967, kTe = 12.0 * kDeg, kFocal = 0.9;
double compensated_beta() { return 2.0 * std::atan((kEcc + 1.0) / (kEcc - 1.0) * std::tan(kAlpha / 2.0)); }

antenna::Reflectors compensated_reflectors() {
  antenna::Reflectors r{kFocal, kC, kC / kEcc, Vec3{-std::cos(kAlpha), -std::sin(kAlpha), 0.0}, {}};
  r.F2 = (2.0 * kC) * r.s;
  return r;
}

DualReflector compensated() {
  const double beta = compensated_beta();
  return DualReflector{kFocal, compensated_reflectors().F2, kEcc,
                       Vec3{std::cos(kAlpha + beta), std::sin(kAlpha + beta), 0.0}, kTe};
}

// Its classical counterpart: the same F, To, THS (so the same Dm, G1) and Te.
DoubleDesign counterpart() { return forward_design(kFocal, 39.1522 * kDeg, 23.6573 * kDeg, kTe); }

TEST(PatternPo, CompensatedDesignIsTheWorkedExample) {
  const antenna::Reflectors r = compensated_reflectors();
  const DualReflector d = compensated();
  const auto traced = [&](double t, double phi) {
    const Vec3 v = antenna::cone_direction(d.feed_axis, t, phi);
    return antenna::trace_ray(r, v, antenna::ludwig3_copolar(d.feed_axis, Vec3{0, 0, 1}, v));
  };
  const antenna::TracedRay3 upper = traced(kTe, 0.0), lower = traced(kTe, kPi);
  ASSERT_TRUE(upper.complete && lower.complete);
  const auto seen = [](const Vec3& p) { return std::atan2(p.y, -p.x); };
  EXPECT_NEAR(0.5 * (seen(upper.mr_point) + seen(lower.mr_point)) / kDeg, 39.1522, 1e-4);
  EXPECT_NEAR(0.5 * std::abs(seen(upper.mr_point) - seen(lower.mr_point)) / kDeg, 23.6573, 1e-4);
  EXPECT_NEAR(std::abs(upper.mr_point.y - lower.mr_point.y), 0.854043, 1e-6);
  EXPECT_NEAR(norm(upper.sr_point - lower.sr_point), 0.206225, 1e-6);
  EXPECT_NEAR(counterpart().DM, 0.854043, 1e-5);
  // The Mizuguchi tilt leaves no cross-polar field in the aperture, ray by ray.
  for (int k = 0; k < 16; ++k) {
    const antenna::TracedRay3 t = traced(kTe, 2.0 * kPi * k / 16);
    EXPECT_LT(std::abs(t.field.y / t.field.z), 1e-12);
  }
}

// The power the main reflector radiates over the front half of the sphere against the feed's
// power less the spillover past each reflector, which come from the fluxes through the surfaces
// (the feed's through the subreflector, the subreflector's near field through the main
// reflector), not from the far field: within 0.5%. A classical design and a Gregorian one, whose
// ellipsoid sends the feed's rays through F1.
DualReflector gregorian() {
  // The subreflector's central point P0 0.3 beyond F1 from the main reflector's centre at 45°,
  // F2 below it; e from the ellipse through P0 with foci F1 and F2.
  const Vec3 p0{0.3 * std::cos(45.0 * kDeg), -0.3 * std::sin(45.0 * kDeg), 0.0};
  const Vec3 f2{-0.05, -0.6, 0.0};
  const double e = norm(f2) / (norm(p0) + norm(p0 - f2));
  return DualReflector{1.0, f2, e, unit(p0 - f2), 12.0 * kDeg};
}

TEST(PatternPo, RadiatedPowerIsTheFeedsLessTheSpillover) {
  const DoubleDesign worked = forward_design(1.0, 45.0 * kDeg, 35.2368 * kDeg, 15.0 * kDeg);
  struct Case {
    const char* name;
    DualReflector antenna;
    double wavelength;
  };
  const Case cases[] = {
      {"classical", classical(worked), worked.DM / 30.0},
      {"gregorian", gregorian(), 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Request r = cuts_only(c.wavelength, 5.0 * kDeg, 0.05 * kDeg);
    r.sphere = true;
    Feed feed;
    feed.q = antenna::feed_q_from_taper(-12.0, c.antenna.Te);
    const Pattern p = compute_pattern(c.antenna, feed, r);
    const Figures& f = p.figures;
    EXPECT_NEAR(f.spillover_sub, 1.0 - antenna::spillover_efficiency(feed.q, c.antenna.Te), 1e-6);
    EXPECT_GT(f.spillover_main, 0.0);
    EXPECT_NEAR(f.radiated_power / (1.0 - f.spillover_sub - f.spillover_main), 1.0, 5e-3);
    // The directivity counts the radiated power, the gain the feed's.
    EXPECT_NEAR(f.directivity_dBi - f.peak_gain_dBi, -10.0 * std::log10(f.radiated_power), 1e-9);
  }
}

TEST(PatternPo, LargeAntennaAgreesWithGeometricalOptics) {
  // Dm 100 λ, Ds 21.4 λ. The feed tapered to −25 dB at the rim, so that the subreflector's edge
  // diffraction is small: at −12 dB a 21 λ subreflector loses 0.37 dB to it by PO (0.28 dB at
  // 43 λ: the loss falls with the size, as diffraction does).
  const DoubleDesign d = forward_design(1.0, 45.0 * kDeg, 30.0 * kDeg, 8.0 * kDeg);
  const double wavelength = d.DM / 100.0;
  ASSERT_GE(d.DS / wavelength, 20.0);
  antenna::AntennaInputs in;
  in.wavelength = wavelength;
  in.feed_taper_dB = -25.0;
  const antenna::Performance go = antenna::antenna_performance(d, in);
  Feed feed;
  feed.q = *go.feed_q;
  const Pattern p = compute_pattern(classical(d), feed, cuts_only(wavelength, 3.0 * kDeg, 0.01 * kDeg));
  const Figures& f = p.figures;
  EXPECT_NEAR(f.go_gain_dBi, *go.gain_dBi, 1e-3);  // the same GO, integrated another way
  EXPECT_NEAR(f.peak_gain_dBi, *go.gain_dBi, 0.15);
  EXPECT_NEAR(f.spillover_sub + f.spillover_main, 1.0 - *go.spillover_efficiency, 0.01);
  EXPECT_NEAR(f.gain_minus_go_dB, f.peak_gain_dBi - *go.gain_dBi, 1e-3);
}

// The aperture-field method: the feed's rays traced to the aperture (antenna::trace_ray), each
// carrying the field √(U·dA/dΩ) along its traced field vector over the aperture element dA, and
// the far field of that aperture, a Huygens source, in Ludwig's third definition:
//   co, cross ∝ (1 + cos θ)/2 · Σ (E·ŷ, E·ẑ)·e^{jk(r̂·ρ)}·dA,  ρ the aperture point.
struct ApertureField {
  std::vector<Vec3> at;
  std::vector<double> ey, ez;  // the field's amplitude times dA, in y and z
  double k = 0;

  ApertureField(const DoubleDesign& d, double q, double wavelength) : k(2.0 * kPi / wavelength) {
    const antenna::Reflectors r = antenna::reflectors(d);
    const Vec3 a = antenna::feed_axis(r, 0.0);
    const Vec3 px = unit(cross(Vec3{0, 0, 1}, a));  // in the plane of symmetry
    const int rings = 160, around = 320;
    for (int i = 0; i < rings; ++i) {
      const double t = d.THE * (i + 0.5) / rings;  // the midpoint rule in t, the trapezoidal in φ
      for (int j = 0; j < around; ++j) {
        const double phi = 2.0 * kPi * j / around;
        const Vec3 v = antenna::cone_direction(a, t, phi);
        const antenna::TracedRay3 ray = antenna::trace_ray(r, v, antenna::ludwig3_copolar(a, px, v));
        const double domega = std::sin(t) * (d.THE / rings) * (2.0 * kPi / around);
        const double amplitude = std::sqrt(std::pow(std::cos(t), 2.0 * q) * antenna::aperture_per_solid_angle(ray)) * domega;
        at.push_back(Vec3{0.0, ray.mr_point.y, ray.mr_point.z});
        ey.push_back(amplitude * ray.field.y);
        ez.push_back(amplitude * ray.field.z);
      }
    }
  }
  // |co|², |cross|² in the direction (θ, φ) about +x.
  std::pair<double, double> power(double theta, double phi) const {
    const Vec3 u{std::cos(theta), std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi)};
    std::complex<double> sy, sz;
    for (std::size_t i = 0; i < at.size(); ++i) {
      const std::complex<double> w = std::polar(1.0, k * dot(u, at[i]));
      sy += ey[i] * w;
      sz += ez[i] * w;
    }
    const double obliquity = 0.5 * (1.0 + std::cos(theta));
    return {std::norm(obliquity * sy), std::norm(obliquity * sz)};
  }
};

TEST(PatternPo, ClassicalCrossPolarisationAgreesWithTheApertureField) {
  // The classical counterpart at Dm 100 λ (Ds 24 λ), the feed polarised in the plane of symmetry.
  const DoubleDesign d = counterpart();
  const double wavelength = d.DM / 100.0;
  const double q = antenna::feed_q_from_taper(-12.0, d.THE);
  Feed feed;
  feed.q = q;
  const double step = 0.02 * kDeg;
  const Pattern p = compute_pattern(classical(d), feed, cuts_only(wavelength, 2.0 * kDeg, step));
  const ApertureField af(d, q, wavelength);
  const double af_peak = af.power(0.0, 0.0).first;
  // The aperture field's cross-polar peak within its −3 dB contour, on a polar grid fine enough
  // for 0.05 dB (the peak lies on the φ = ±90° cuts, where the offset turns the field most).
  double af_cross = 0;
  for (int i = 1; i <= 60; ++i) {
    for (const double phi : {-90.0 * kDeg, 90.0 * kDeg, -60.0 * kDeg, 60.0 * kDeg, 120.0 * kDeg, -120.0 * kDeg}) {
      const auto [co, x] = af.power(0.01 * kDeg * i, phi);
      if (co >= 0.5 * af_peak) af_cross = std::max(af_cross, x);
    }
  }
  const double af_cross_dB = 10.0 * std::log10(af_cross / af_peak);
  EXPECT_LT(af_cross_dB, -15.0);  // a real cross-polar level to compare
  EXPECT_NEAR(p.figures.cross_peak_dB, af_cross_dB, 1.0);
  // The co-polar cuts, relative to each peak: within 1.2 dB over the main beam, down to −15 dB,
  // and within 3.2 dB below it, down to −30 dB. The difference is the subreflector's
  // diffraction, which the aperture field leaves out: at the edge of its reflected beam, the main
  // reflector's rim, the subreflector's field falls to half the rays' (the shadow boundary) over
  // a band some √(λ·distance) wide, so that PO sees the main reflector more tapered than GO does,
  // the beam a little wider and its first sidelobes filled. It falls as the antenna grows, as
  // diffraction does: in the plane of symmetry the largest difference down to −15 dB is 1.32,
  // 1.05 and 0.79 dB at Dm 50, 100 and 200 λ, and 3.1, 2.8 and 2.1 dB from −15 to −30 dB (the
  // gain's shortfall from GO's 0.47, 0.35 and 0.25 dB).
  for (const Cut& cut : p.cuts) {
    SCOPED_TRACE(cut.phi / kDeg);
    for (const FieldPoint& fp : cut.points) {
      const double want = 10.0 * std::log10(af.power(fp.theta, fp.phi).first / af_peak);
      if (want < -30.0) continue;
      EXPECT_NEAR(fp.co_dB - p.figures.peak_gain_dBi, want, want >= -15.0 ? 1.2 : 3.2) << fp.theta / kDeg;
    }
  }
}

TEST(PatternPo, CompensationCutsTheCrossPolarisation) {
  // The classical design's cross-polarisation is the rays' (GO): it stays as the antenna grows.
  // The compensated design has none by rays (the worked example's test), and what PO finds is
  // the subreflector's diffraction, whose share of the field falls as λ/Ds: 6 dB less each
  // time the antenna doubles. At Ds 10 λ it lies 6 dB below the classical design's, at 20 λ
  // 12 dB, and it would reach the 25 dB of a −53 dB residual near Ds 90 λ.
  Feed feed;
  feed.q = antenna::feed_q_from_taper(-12.0, kTe);
  double plain[2] = {0, 0}, tilted[2] = {0, 0};
  for (int size = 0; size < 2; ++size) {
    const double wavelength = 0.206225 / (10.0 * (size + 1));
    const Request r = cuts_only(wavelength, 3.0 * kDeg / (size + 1), 0.01 * kDeg / (size + 1));
    const Pattern p = compute_pattern(classical(counterpart()), feed, r);
    const Pattern t = compute_pattern(compensated(), feed, r);
    plain[size] = p.figures.cross_peak_dB;
    tilted[size] = t.figures.cross_peak_dB;
    if (size == 0) {
      // Each reflection between confocal conics turns every field vector at a point by the same
      // angle (antenna/figures.h): a feed polarised across the plane of symmetry sees the same
      // cross-polar level as one polarised in it.
      Feed across = feed;
      across.polarisation = Polarisation::kY;
      EXPECT_NEAR(compute_pattern(classical(counterpart()), across, r).figures.cross_peak_dB, plain[0], 0.5);
    }
    // Same aperture, same beam: the gains within a few tenths of a dB.
    EXPECT_NEAR(t.figures.peak_gain_dBi, p.figures.peak_gain_dBi, 0.1);
  }
  EXPECT_LT(plain[0], -20.0);
  EXPECT_NEAR(plain[1], plain[0], 0.5);
  EXPECT_LT(tilted[0], plain[0] - 5.0);
  EXPECT_LT(tilted[1], plain[1] - 11.0);
  EXPECT_NEAR(tilted[0] - tilted[1], 20.0 * std::log10(2.0), 1.5);
}

TEST(PatternPo, CircularPolarisationSquintsUnlessCompensated) {
  // In the classical design the feed looks along the subreflector's axis, about which the
  // hyperboloid is a surface of revolution: its reflection turns a field circularly polarised
  // about that axis into one circularly polarised about the same axis, seen from F1 (the sense
  // of rotation kept by the mirror image and the reversed direction of travel together). So the
  // main reflector is fed as an offset paraboloid by a circular feed at its focus looking along
  // To, which squints across its plane of symmetry by sin θs = λ·sin To/(4π·F) (Adatia and
  // Rudge). The equivalent paraboloid's focal length M·F with the Mizuguchi tilt β0 for its
  // offset gives 0.75 of this; PO finds it within 1%.
  const double wavelength = 0.206225 / 10.0;
  const DoubleDesign d = counterpart();
  const double want = std::asin(wavelength * std::sin(d.THO) / (4.0 * kPi * d.F));
  // The beam also moves a little in the plane of symmetry, for either hand alike and for a
  // linear feed too (the subreflector's diffraction): the squint is half the difference of the
  // two hands' beam directions.
  Feed feed;
  feed.q = antenna::feed_q_from_taper(-12.0, kTe);
  const Request r = cuts_only(wavelength, 3.0 * kDeg, 0.01 * kDeg);
  const auto across = [](const Figures& f) { return f.squint * std::sin(f.squint_phi); };
  const auto along = [](const Figures& f) { return f.squint * std::cos(f.squint_phi); };
  for (const bool compensate : {false, true}) {
    SCOPED_TRACE(compensate);
    const DualReflector a = compensate ? compensated() : classical(d);
    feed.polarisation = Polarisation::kRhcp;
    const Figures right = compute_pattern(a, feed, r).figures;
    feed.polarisation = Polarisation::kLhcp;
    const Figures left = compute_pattern(a, feed, r).figures;
    const double squint = 0.5 * (across(right) - across(left));
    EXPECT_NEAR(along(right), along(left), 0.01 * want);
    if (compensate) {
      EXPECT_LT(std::abs(squint), 0.02 * want);
    } else {
      EXPECT_NEAR(std::abs(squint), want, 0.1 * want);
      EXPECT_NEAR(std::abs(right.squint_phi), 90.0 * kDeg, 5.0 * kDeg);
      EXPECT_LT(across(right) * across(left), 0.0);  // the two hands squint to opposite sides
    }
  }
}

TEST(PatternPo, HornBlockageTakesWhatItsShadowCarries) {
  // The worked design's F2 stands in the beam. A horn's shadow takes its share of ∫√I dA from
  // the aperture, and the field on the axis with it: GO's blockage efficiency (1 − share)²
  // (antenna/aperture.h, horn_shadow, integrated over the shadow's ellipse), against PO's gain
  // with the main reflector's currents cut under the shadow, at Dm 40 λ (the horn 8 λ across: 0.29 dB).
  const DoubleDesign d = forward_design(1.0, 45.0 * kDeg, 35.2368 * kDeg, 15.0 * kDeg);
  const double wavelength = d.DM / 40.0;
  antenna::AntennaInputs in;
  in.wavelength = wavelength;
  in.feed_taper_dB = -12.0;
  in.horn_diameter = 8.0 * wavelength;
  const antenna::Performance go = antenna::antenna_performance(d, in);
  ASSERT_TRUE(go.feed_in_beam);
  Feed feed;
  feed.q = *go.feed_q;
  const Request r = cuts_only(wavelength, 3.0 * kDeg, 0.02 * kDeg);
  const double open = compute_pattern(classical(d), feed, r).figures.peak_gain_dBi;
  feed.horn_diameter = in.horn_diameter;
  const Pattern blocked = compute_pattern(classical(d), feed, r);
  EXPECT_LT(*go.blockage_efficiency, 0.95);
  EXPECT_NEAR(blocked.figures.peak_gain_dBi - open, 10.0 * std::log10(*go.blockage_efficiency), 0.02);
}

TEST(PatternPo, GridHoldsTheCutsDirections) {
  // The u–v grid, v outer and u inner, even in u = sin θ·cos φ and v = sin θ·sin φ: its
  // corners of the axes and its centre are the cuts' ends and middles at φ = 0 and 90°.
  const DoubleDesign d = forward_design(1.0, 45.0 * kDeg, 35.2368 * kDeg, 15.0 * kDeg);
  Request r = cuts_only(d.DM / 20.0, 4.0 * kDeg, 1.0 * kDeg);
  r.phi = {0.0, 90.0 * kDeg};
  r.uv_points = 9;
  r.uv_max = std::sin(4.0 * kDeg);
  Feed feed;
  feed.q = 20;
  feed.polarisation = Polarisation::kLhcp;
  const Pattern p = compute_pattern(classical(d), feed, r);
  ASSERT_EQ(p.uv.size(), 81u);
  for (const int i : {0, 4, 8}) {
    SCOPED_TRACE(i);
    const FieldPoint& on_u = p.uv[static_cast<std::size_t>(4 * 9 + i)];  // v = 0
    const FieldPoint& on_v = p.uv[static_cast<std::size_t>(i * 9 + 4)];  // u = 0
    EXPECT_NEAR(on_u.co_dB, p.cuts[0].points[static_cast<std::size_t>(i)].co_dB, 1e-9);
    EXPECT_NEAR(on_u.cross_dB, p.cuts[0].points[static_cast<std::size_t>(i)].cross_dB, 1e-9);
    EXPECT_NEAR(on_v.co_dB, p.cuts[1].points[static_cast<std::size_t>(i)].co_dB, 1e-9);
    EXPECT_NEAR(on_v.co_phase, p.cuts[1].points[static_cast<std::size_t>(i)].co_phase, 1e-9);
  }
}

TEST(PatternPo, BadAntennasSayWhatIsWrong) {
  const auto words = [](DualReflector a, Feed f = {}) {
    try {
      Figures fig;
      main_currents(a, f, 0.01, Sampling{}, 1, fig);
    } catch (const PatternError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  const DualReflector good = compensated();
  DualReflector a = good;
  a.e = 1.0;
  EXPECT_EQ(words(a), "the eccentricity must be positive and not 1");
  a = good;
  a.F = -1;
  EXPECT_EQ(words(a), "the focal length must be a positive length");
  a = good;
  a.Te = 95.0 * kDeg;
  EXPECT_EQ(words(a), "the feed's cone half angle must lie between 0° and 90°");
  a = good;
  a.feed_axis = -1.0 * a.feed_axis;  // looking away: the cone misses the hyperboloid's sheet
  EXPECT_EQ(words(a), "the feed's cone runs past the subreflector's conic or the paraboloid");
  Feed f;
  f.q = -1;
  EXPECT_EQ(words(good, f), "the feed exponent q must lie between 0 and 1000");
  f.q = 10;
  f.horn_diameter = 0.0;
  EXPECT_EQ(words(good, f), "the horn diameter must be a positive length");
  Sampling s;
  Figures fig;
  try {
    main_currents(good, Feed{}, 1e-6, s, 1, fig);
    ADD_FAILURE() << "a reflector of a million wavelengths was sampled";
  } catch (const PatternError& e) {
    EXPECT_EQ(std::string(e.what()),
              "the reflectors are too many wavelengths across to sample (at most 2 million points each)");
  }
}

}  // namespace
}  // namespace ombrelta::pattern

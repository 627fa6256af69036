// The four families (complete/families.h) against an independent model of each: the conics and
// the paraboloid by their definitions, traced in three dimensions (antenna/conic_trace.h), with
// nothing of the solver's relations. Designs made that way come back from every set of four that
// fixes one; the compensated ones have no cross-polarisation and the classical ones the closed
// form's; the Gregorian's ellipse, its crossing at F1 and the sense of its tilt; the worked
// compensated Cassegrain; the rims' shapes; the sets refused and the designs that do not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "antenna/aperture.h"
#include "antenna/conic_trace.h"
#include "antenna/figures.h"
#include "complete/families.h"
#include "tests/random_designs.h"

namespace ombrelta {
namespace {

using enum Param;
using antenna::ConicReflectors;

constexpr double kDeg = std::numbers::pi / 180;

// ---------------------------------------------------------------------------------------------
// The independent model: F, α, e, Te and C (and the family's feed axis, β = 0 or the Mizuguchi
// tilt), every parameter measured on traced rays.
struct Measured {
  double DM, F, THO, DS, THE, DISTM, THS, CLR;
  bool ok;
  Vec3 sr[2];  // the subreflector's edges in the plane
  Vec3 mr[2];  // the main reflector's edges
};

double mizuguchi(double alpha, double e) { return 2 * std::atan((e + 1) / (e - 1) * std::tan(alpha / 2)); }

Vec3 axis_of(double alpha, double beta) { return Vec3{std::cos(alpha + beta), -std::sin(alpha + beta), 0.0}; }

Measured measure(Family f, double F, double alpha, double e, double Te, double C) {
  Measured m{};
  const double beta = is_compensated(f) ? mizuguchi(alpha, e) : 0.0;
  const ConicReflectors r = antenna::conic_reflectors(F, alpha, e, C);
  const Vec3 a = axis_of(alpha, beta);
  m.ok = true;
  for (int i = 0; i < 2; ++i) {
    const Vec3 d = antenna::cone_direction(a, Te, i * std::numbers::pi);
    const antenna::TracedRay3 t = antenna::trace_conic_ray(r, d, Vec3{0, 0, 1});
    m.ok = m.ok && t.complete;
    m.sr[i] = t.sr_point;
    m.mr[i] = t.mr_point;
  }
  // The MR edges' angles at F1 from −x towards +y.
  const double p0 = std::atan2(m.mr[0].y, -m.mr[0].x);
  const double p1 = std::atan2(m.mr[1].y, -m.mr[1].x);
  m.THO = (p0 + p1) / 2;
  m.THS = std::fabs(p0 - p1) / 2;
  m.DM = std::fabs(m.mr[0].y - m.mr[1].y);
  m.DS = norm(m.sr[0] - m.sr[1]);
  m.F = F;
  m.THE = Te;
  // The paraboloid's point λ·s on the axis beyond F2: |P| = P_x + 2·F with |P| = λ and
  // P_x = −λ·cos α gives λ = 2·F/(1 + cos α); F2 stands 2·C along it.
  m.DISTM = 2 * F / (1 + std::cos(alpha)) - 2 * C;
  const double y_low = std::min(m.mr[0].y, m.mr[1].y);
  m.CLR = f == Family::kClassicalGregorian ? y_low - r.F2.y : y_low - std::max(m.sr[0].y, m.sr[1].y);
  return m;
}

// The C whose measured margin is h: the subreflector and F2 scale with C about F1 while the main
// reflector's edges stay, so the margin is affine in C. It is measured at two small C, where the
// subreflector stands well inside the paraboloid.
double c_for_margin(Family f, double F, double alpha, double e, double Te, double h) {
  const double c1 = 0.01 * F;
  const double m1 = measure(f, F, alpha, e, Te, c1).CLR;
  const double m2 = measure(f, F, alpha, e, Te, 2 * c1).CLR;
  return c1 + c1 * (h - m1) / (m2 - m1);
}

double value(const Measured& m, Param p) {
  switch (p) {
    case kDM: return m.DM;
    case kF: return m.F;
    case kTHO: return m.THO;
    case kDS: return m.DS;
    case kTHE: return m.THE;
    case kDISTM: return m.DISTM;
  }
  return 0;
}

using random_designs::Random;

struct Source {
  double F, alpha, e, Te, C, h;
  Measured m;
};

// A realistic box of each family, every fifth design with a margin h ≠ 0 (the compensated
// Gregorian's margin is its free scale: a clearance of 1.2 to 3 times the lower edge's height).
std::vector<Source> box(Family f, int count, std::uint64_t seed) {
  std::vector<Source> out;
  Random random{seed};
  const bool greg = is_gregorian(f);
  for (int tries = 0; static_cast<int>(out.size()) < count && tries < 100 * count; ++tries) {
    Source s{};
    s.F = 0.5 * std::pow(10.0, random.next());
    s.alpha = (is_compensated(f) ? random.in(-20, -3) : random.in(25, 60)) * kDeg;
    s.e = greg ? random.in(0.2, 0.6) : random.in(1.6, 4);
    s.Te = random.in(6, 16) * kDeg;
    if (f == Family::kCompensatedGregorian) {
      const Measured small = measure(f, s.F, s.alpha, s.e, s.Te, 0.01 * s.F);
      s.h = std::min(small.mr[0].y, small.mr[1].y) * random.in(1.2, 3);
    } else {
      s.h = out.size() % 5 == 4 ? random.in(-0.03, 0.03) * s.F : 0.0;
    }
    s.C = c_for_margin(f, s.F, s.alpha, s.e, s.Te, s.h);
    s.m = measure(f, s.F, s.alpha, s.e, s.Te, s.C);
    if (!s.m.ok) continue;
    // Kept where the solver's domain holds (its conditions; the values are the measured ones).
    const FamilyDesign d = family_design(f, s.F, s.m.THO, s.m.THS, s.m.THE, s.h);
    if (!family_failures(d).empty()) continue;
    out.push_back(s);
  }
  return out;
}

std::vector<std::array<Param, 4>> all_sets() {
  std::vector<std::array<Param, 4>> sets;
  for (int a = 0; a < kParamCount; ++a)
    for (int b = a + 1; b < kParamCount; ++b)
      for (int c = b + 1; c < kParamCount; ++c)
        for (int e = c + 1; e < kParamCount; ++e) sets.push_back({Param(a), Param(b), Param(c), Param(e)});
  return sets;
}

FamilyPrescription prescribe(Family f, const Measured& m, const std::array<Param, 4>& set, double h) {
  FamilyPrescription p{f, {}, h};
  for (std::size_t i = 0; i < 4; ++i) p.given[i] = {set[i], value(m, set[i])};
  return p;
}

double rel(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-300); }

// The largest relative difference of the six parameters (angles: absolute, in radians; Lm, the
// difference of the paraboloid's distance 2·F/(1 + cos α) along the axis and 2·C, relative to that
// distance, which its rounding is relative to), and of e and C, the conic's own size and shape.
double distance(const FamilyDesign& d, const Source& s) {
  double worst = 0;
  for (const ParamInfo& p : kParams) {
    const double want = value(s.m, p.param);
    const double got = param_value(d, p.param);
    const double size = p.param == kDISTM ? std::fabs(want) + 2 * s.F / (1 + std::cos(s.alpha)) : std::fabs(want);
    worst = std::max(worst, p.angle ? std::fabs(got - want) : std::fabs(got - want) / size);
  }
  worst = std::max({worst, rel(d.ECC, s.e), rel(d.C, s.C), std::fabs(d.ALPHA - s.alpha)});
  return worst;
}

// ---------------------------------------------------------------------------------------------

TEST(Families, WorkedCompensatedCassegrain) {
  // F 0.9, α 10° (below the axis, the far side from the offset), e 2.5, Te 12°, margin 0.
  const Family f = Family::kCompensatedCassegrain;
  const double alpha = -10 * kDeg;
  EXPECT_NEAR(mizuguchi(alpha, 2.5) / kDeg, -23.0757, 5e-5);
  const double C = c_for_margin(f, 0.9, alpha, 2.5, 12 * kDeg, 0);
  const Measured m = measure(f, 0.9, alpha, 2.5, 12 * kDeg, C);
  ASSERT_TRUE(m.ok);
  EXPECT_NEAR(m.THO / kDeg, 39.1522, 5e-5);
  EXPECT_NEAR(m.THS / kDeg, 23.6573, 5e-5);
  EXPECT_NEAR(m.DM, 0.854043, 5e-7);
  EXPECT_NEAR(m.DS, 0.206225, 5e-7);
  EXPECT_NEAR(m.DISTM, 0.450954, 5e-7);
  EXPECT_NEAR(C, 0.227967, 5e-7);

  // The solver from Dm F To Te: the same antenna, its tilts solved.
  const FamilySolution s = solve_family(prescribe(f, m, {kDM, kF, kTHO, kTHE}, 0));
  ASSERT_EQ(s.designs.size(), 1u) << s.why;
  const FamilyDesign& d = s.designs[0];
  EXPECT_NEAR(d.ALPHA, alpha, 1e-11);
  EXPECT_NEAR(d.BETA, mizuguchi(alpha, 2.5), 1e-11);
  EXPECT_NEAR(d.ECC, 2.5, 1e-11);
  EXPECT_NEAR(d.C, C, 1e-12);
  // F2 lies 0.32 outside the beam, below the axis.
  EXPECT_NEAR(d.F2_GAP, 0.32, 0.005);
  EXPECT_LT(feed_point(d).y, 0);
  const ConicReflectors r = antenna::conic_reflectors(d);
  EXPECT_LT(antenna::cone_cross_polar(r, feed_axis(d), d.THE).peak, 1e-12);

  // The classical design with the same Dm, F, To and Te: −16.5 dB, F2 0.24 inside the beam.
  const FamilySolution c = solve_family(prescribe(Family::kClassicalCassegrain, m, {kDM, kF, kTHO, kTHE}, 0));
  ASSERT_EQ(c.designs.size(), 1u) << c.why;
  const FamilyDesign& k = c.designs[0];
  const antenna::ConeCrossPolar classical = antenna::cone_cross_polar(antenna::conic_reflectors(k), feed_axis(k), k.THE);
  ASSERT_TRUE(classical.complete);
  EXPECT_NEAR(20 * std::log10(classical.peak), -16.5, 0.05);
  EXPECT_NEAR(k.F2_GAP, -0.24, 0.005);

  // Dm, F and To held: Ds grows with Te (the rim's plane is no longer square to its cone).
  const struct { double te, ds; } kDs[] = {{8, 0.202773}, {12, 0.206225}, {16, 0.219633}};
  for (const auto& row : kDs) {
    FamilyPrescription p{f, {{{kDM, 0.854043}, {kF, 0.9}, {kTHO, 39.1522 * kDeg}, {kTHE, row.te * kDeg}}}, 0.0};
    const FamilySolution t = solve_family(p);
    ASSERT_EQ(t.designs.size(), 1u) << t.why;
    EXPECT_NEAR(t.designs[0].DS, row.ds, 2e-6) << row.te;
  }
}

// The sources fed back through each set that fixes a design in the family: every one comes back
// within 1e-9, and every design written is true to its own geometry.
void round_trip(Family f, const std::vector<Source>& sources) {
  int sets = 0;
  for (const std::array<Param, 4>& set : all_sets()) {
    if (!why_not_fixed(f, set).empty()) continue;
    ++sets;
    for (const Source& s : sources) {
      const FamilySolution sol = solve_family(prescribe(f, s.m, set, s.h));
      double best = 1;
      for (const FamilyDesign& d : sol.designs) {
        best = std::min(best, distance(d, s));
        // Every design written, the source's or another, is true to its own geometry: its
        // conic traced gives back its six parameters and its margin. The trace meets the conic
        // and then F1 at |k| times the feed's angles, and its rounding grows as k²: 4e-9 seen for
        // an ellipse of e 0.99974 (|k| 7550) with a feed cone of 0.0007°, where the closed form
        // tan(THS/2) = |k|·tan(Te/2) agrees with the design to 1e-15. So 1e-9, or 8·ε·k² beyond.
        const double k = (d.ECC + 1) / (d.ECC - 1);
        const double tolerance = std::max(1e-9, 8 * std::numeric_limits<double>::epsilon() * k * k);
        const Measured own = measure(f, d.F, d.ALPHA, d.ECC, d.THE, d.C);
        ASSERT_TRUE(own.ok);
        for (const ParamInfo& p : kParams) {
          const double v = param_value(d, p.param);
          EXPECT_NEAR(value(own, p.param), v, tolerance * (p.angle ? 1 : std::fabs(v))) << p.symbol;
        }
        EXPECT_NEAR(own.CLR, d.H, tolerance * d.F);
      }
      EXPECT_LT(best, 1e-9) << param_info(set[0]).symbol << param_info(set[1]).symbol << param_info(set[2]).symbol
                            << param_info(set[3]).symbol << " F " << s.F << " alpha " << s.alpha / kDeg << " e "
                            << s.e << " Te " << s.Te / kDeg << " h " << s.h << " To - THS "
                            << (s.m.THO - s.m.THS) / kDeg << ": " << sol.why;
    }
  }
  EXPECT_EQ(sets, f == Family::kClassicalCassegrain || f == Family::kClassicalGregorian ? 14 : 15);
}

// Every family's box, fed back through each set that fixes a design there.
TEST(Families, RoundTripInEveryFamily) {
  for (const Family f : kFamilies) {
    SCOPED_TRACE(std::string(family_name(f)));
    const std::vector<Source> sources = box(f, 15, 23 + static_cast<std::uint64_t>(f));
    ASSERT_EQ(sources.size(), 15u);
    round_trip(f, sources);
  }
}

// The corner a scan missed designs in: the lower main-reflector edge within 0.005° to 0.2° of the
// axis (To − THS), beside the compensated Gregorian's closure pole (the highest subreflector edge
// reaching the axis with the lower edge's ray) and where the classical Gregorian's F2 nearly
// meets the lower edge's ray. Each source's e is bisected on the traced To − THS, the rest drawn
// as in the box.
std::vector<Source> corner(Family f, int count, std::uint64_t seed) {
  std::vector<Source> out;
  Random random{seed};
  const bool greg = is_gregorian(f);
  for (int tries = 0; static_cast<int>(out.size()) < count && tries < 100 * count; ++tries) {
    Source s{};
    s.F = 0.5 * std::pow(10.0, random.next());
    s.alpha = (is_compensated(f) ? random.in(-20, -3) : random.in(25, 60)) * kDeg;
    s.Te = random.in(6, 16) * kDeg;
    const double gap = random.in(0.005, 0.2) * kDeg;
    const auto gap_at = [&](double e) {
      const Measured m = measure(f, s.F, s.alpha, e, s.Te, 0.01 * s.F);
      return m.ok ? m.THO - m.THS - gap : std::numeric_limits<double>::quiet_NaN();
    };
    // The first change of sign between two traced values of e on a geometric scan of the
    // family's range, bisected.
    const double from = greg ? 0.02 : 1.02;
    const double to = greg ? 0.98 : 30;
    double lo = 0;
    double hi = 0;
    double g_lo = std::numeric_limits<double>::quiet_NaN();
    for (int j = 0; j <= 60 && hi == 0; ++j) {
      const double e = from * std::pow(to / from, j / 60.0);
      const double g = gap_at(e);
      if (std::isfinite(g) && std::isfinite(g_lo) && (g < 0) != (g_lo < 0)) hi = e;
      if (hi == 0) {
        lo = e;
        g_lo = g;
      }
    }
    if (hi == 0) continue;
    for (int k = 0; k < 100; ++k) {
      const double mid = 0.5 * (lo + hi);
      const double g = gap_at(mid);
      if (!std::isfinite(g)) break;
      ((g < 0) == (g_lo < 0) ? lo : hi) = mid;
    }
    s.e = 0.5 * (lo + hi);
    if (f == Family::kCompensatedGregorian) {
      const Measured small = measure(f, s.F, s.alpha, s.e, s.Te, 0.01 * s.F);
      s.h = std::min(small.mr[0].y, small.mr[1].y) * random.in(1.2, 3);
    } else {
      s.h = out.size() % 5 == 4 ? random.in(-0.03, 0.03) * s.F : 0.0;
    }
    s.C = c_for_margin(f, s.F, s.alpha, s.e, s.Te, s.h);
    s.m = measure(f, s.F, s.alpha, s.e, s.Te, s.C);
    if (!s.m.ok || std::fabs(s.m.THO - s.m.THS - gap) > 1e-9) continue;
    const FamilyDesign d = family_design(f, s.F, s.m.THO, s.m.THS, s.m.THE, s.h);
    if (!family_failures(d).empty()) continue;
    out.push_back(s);
  }
  return out;
}

TEST(Families, RoundTripWithTheLowerEdgeBesideTheAxis) {
  for (const Family f : kFamilies) {
    SCOPED_TRACE(std::string(family_name(f)));
    const std::vector<Source> sources = corner(f, 10, 61 + static_cast<std::uint64_t>(f));
    ASSERT_EQ(sources.size(), 10u);
    round_trip(f, sources);
  }
}

// Every design, counted the slow way. For F To Te Lm and To Ds Te Lm (one unknown, THS, with F
// from Ds, which is affine in F at fixed angles and margin) the residual of Lm along 20000 values
// of THS, its sign changes bisected and kept where the forward model's design is physical and the
// residual small (not a pole): as many designs as the solver finds, at the same THS. The
// compensated Cassegrain has two or three here.
TEST(Families, EveryDesignOfAPrescriptionCountedTheSlowWay) {
  for (const Family f : {Family::kCompensatedCassegrain, Family::kClassicalGregorian, Family::kCompensatedGregorian}) {
    SCOPED_TRACE(std::string(family_name(f)));
    int multiple = 0;
    for (const Source& s : box(f, 10, 41)) {
      for (const bool f_given : {true, false}) {
        const double To = s.m.THO;
        const auto design = [&](double THS) {
          const double at0 = family_design(f, 0, To, THS, s.m.THE, s.h).DS;
          const double at1 = family_design(f, 1, To, THS, s.m.THE, s.h).DS;
          const double F = f_given ? s.F : (s.m.DS - at0) / (at1 - at0);
          return family_design(f, F, To, THS, s.m.THE, s.h);
        };
        const auto r = [&](double THS) { return (design(THS).DISTM - s.m.DISTM) / s.F; };
        std::vector<double> slow;
        const int n = 20000;
        const double top = std::min(To, std::numbers::pi - To);
        double a = top / n;
        double ra = r(a);
        for (int j = 2; j < n; ++j) {
          double b = top * j / n;
          const double rb = r(b);
          if (std::isfinite(ra) && std::isfinite(rb) && (ra < 0) != (rb < 0)) {
            double lo = a;
            double hi = b;
            for (int k = 0; k < 60; ++k) {
              const double mid = 0.5 * (lo + hi);
              ((r(mid) < 0) == (ra < 0) ? lo : hi) = mid;
            }
            if (std::fabs(r(lo)) < 1e-9 && family_failures(design(lo)).empty()) slow.push_back(lo);
          }
          a = b;
          ra = rb;
        }
        const std::array<Param, 4> set =
            f_given ? std::array<Param, 4>{kF, kTHO, kTHE, kDISTM} : std::array<Param, 4>{kTHO, kDS, kTHE, kDISTM};
        const FamilySolution sol = solve_family(prescribe(f, s.m, set, s.h));
        ASSERT_EQ(sol.designs.size(), slow.size()) << (f_given ? "F To Te Lm" : "To Ds Te Lm");
        for (std::size_t i = 0; i < slow.size(); ++i) EXPECT_NEAR(sol.designs[i].THS, slow[i], 1e-9);
        multiple += slow.size() > 1 ? 1 : 0;
      }
    }
    if (f == Family::kCompensatedCassegrain) {
      EXPECT_GT(multiple, 0);
    }
  }
}

// The cross-polar peak over the feed's cone, traced: none in a compensated design (rounding),
// the closed form tan(2·asin(tan(|β₀|/2)·tan(Te/2))) in a classical one, β₀ the tilt that would
// cancel it.
TEST(Families, CrossPolarisationTraced) {
  for (const Family f : kFamilies) {
    SCOPED_TRACE(std::string(family_name(f)));
    for (const Source& s : box(f, 10, 7 + static_cast<std::uint64_t>(f))) {
      const FamilyDesign d = family_design(f, s.F, s.m.THO, s.m.THS, s.m.THE, s.h);
      const antenna::ConeCrossPolar x = antenna::cone_cross_polar(antenna::conic_reflectors(d), feed_axis(d), d.THE);
      ASSERT_TRUE(x.complete);
      if (is_compensated(f)) {
        EXPECT_LT(20 * std::log10(x.peak), -200);
      } else {
        const double beta0 = mizuguchi(d.ALPHA, d.ECC);
        const double closed = std::tan(2 * std::asin(std::tan(std::fabs(beta0) / 2) * std::tan(d.THE / 2)));
        EXPECT_NEAR(x.peak, closed, 1e-9 * closed);
      }
      if (f == Family::kClassicalCassegrain) {
        DoubleDesign c;
        c.ECC = d.ECC;
        c.THE = d.THE;
        const double beta0 = antenna::mizuguchi_beta(d.THO, d.ECC);
        EXPECT_NEAR(x.peak, antenna::closed_cross_polar_peak(c, 0, beta0), 1e-9 * x.peak);
      }
    }
  }
}

// The sense of the tilts: the feed tilted by β of the Mizuguchi condition cancels the traced
// cross-polarisation, the opposite tilt doubles it; β has α's sign in the Cassegrain and the other
// sign in the Gregorian, and α < 0: the subreflector axis tilts to the far side of the axis.
TEST(Families, MizuguchiSenseByTheTracer) {
  for (const Family f : {Family::kCompensatedCassegrain, Family::kCompensatedGregorian}) {
    SCOPED_TRACE(std::string(family_name(f)));
    for (const Source& s : box(f, 5, 91)) {
      const FamilyDesign d = family_design(f, s.F, s.m.THO, s.m.THS, s.m.THE, s.h);
      EXPECT_LT(d.ALPHA, 0);
      EXPECT_EQ(d.BETA < 0, f == Family::kCompensatedCassegrain);
      const ConicReflectors r = antenna::conic_reflectors(d);
      EXPECT_LT(antenna::cone_cross_polar(r, axis_of(d.ALPHA, d.BETA), d.THE).peak, 1e-10);
      const antenna::ConeCrossPolar wrong = antenna::cone_cross_polar(r, axis_of(d.ALPHA, -d.BETA), d.THE);
      if (wrong.complete) {
        EXPECT_GT(wrong.peak, 1e-2);
      }
    }
  }
  // The Gregorian of α 10° below the axis and e 0.4 tilts its feed by 23.08° the other way.
  // Its k = (e + 1)/(e − 1) is −7/3, the Cassegrain's of e = 1/0.4 = 2.5 negated: the same affine
  // map from the feed to the aperture save the sign of a, so the same aperture, To and THS as the
  // worked Cassegrain's, traced.
  const double C = 0.2;
  const Measured g = measure(Family::kCompensatedGregorian, 1, -10 * kDeg, 0.4, 12 * kDeg, C);
  const Measured c = measure(Family::kCompensatedCassegrain, 1, -10 * kDeg, 2.5, 12 * kDeg, C);
  ASSERT_TRUE(g.ok && c.ok);
  EXPECT_NEAR(g.THO / kDeg, 39.1522, 5e-5);
  EXPECT_NEAR(g.THS / kDeg, 23.6573, 5e-5);
  EXPECT_NEAR(g.THO, c.THO, 1e-12);
  EXPECT_NEAR(g.THS, c.THS, 1e-12);
  EXPECT_NEAR(g.DM, c.DM, 1e-12);
  EXPECT_NEAR(mizuguchi(-10 * kDeg, 0.4) / kDeg, 23.08, 0.005);
}

// The Gregorian by its own definitions: at each subreflector edge of the solver's design the
// ellipse's sum of focal distances is 2·A; the edges subtend 2·Te at F2 about the feed axis; the
// traced edge rays run through F1, from beyond it, to the main reflector's edges at To ± THS.
TEST(Families, GregorianByTheEllipse) {
  for (const Family f : {Family::kClassicalGregorian, Family::kCompensatedGregorian}) {
    SCOPED_TRACE(std::string(family_name(f)));
    for (const Source& s : box(f, 8, 5)) {
      const FamilySolution sol = solve_family(prescribe(f, s.m, {kDM, kF, kDS, kTHE}, s.h));
      ASSERT_FALSE(sol.designs.empty()) << sol.why;
      const FamilyDesign& d = sol.designs[0];
      const Vec3 F2 = feed_point(d);
      const Vec3 a = feed_axis(d);
      const std::array<Vec3, 2> edges = subreflector_edges(d);
      for (const Vec3& p : edges) {
        EXPECT_NEAR(norm(p) + norm(p - F2), 2 * d.A, 1e-12 * d.A);
        EXPECT_NEAR(std::acos(dot(unit(p - F2), a)), d.THE, 1e-11);
        EXPECT_LT(dot(p, unit(F2)), 0);  // beyond F1
        EXPECT_LT(p.y, 0);               // below the axis, out of the beam
      }
      for (int i = 0; i < 2; ++i) {
        const Vec3 dir = antenna::cone_direction(a, d.THE, i * std::numbers::pi);
        const antenna::TracedRay3 t = antenna::trace_conic_ray(antenna::conic_reflectors(d), dir, Vec3{0, 0, 1});
        ASSERT_TRUE(t.complete);
        // Through F1: the line from the subreflector point to the main reflector point passes it,
        // with F1 between them.
        const Vec3 along = unit(t.mr_point - t.sr_point);
        const Vec3 to_f1 = (-1.0) * t.sr_point;
        EXPECT_NEAR(norm(cross(along, to_f1)), 0, 1e-12 * norm(to_f1));
        EXPECT_GT(dot(along, to_f1), 0);
        EXPECT_LT(norm(t.sr_point), norm(t.mr_point - t.sr_point));
        const double psi = std::atan2(t.mr_point.y, -t.mr_point.x);
        EXPECT_NEAR(std::fabs(psi - d.THO), d.THS, 1e-11);
      }
      // The classical Gregorian's F2 stands h below the lower edge's ray.
      if (f == Family::kClassicalGregorian) {
        EXPECT_NEAR(2 * d.F * std::tan((d.THO - d.THS) / 2) - F2.y, s.h, 1e-12 * d.F);
      }
    }
  }
}

// The rims. The feed's cone meets the subreflector in a plane curve, and its image in the
// aperture is the circle of diameter Dm about XCEN, in every family and tilt.
TEST(Families, RimsArePlaneAndTheApertureCircular) {
  for (const Family f : kFamilies) {
    SCOPED_TRACE(std::string(family_name(f)));
    for (const Source& s : box(f, 3, 11)) {
      const FamilyDesign d = family_design(f, s.F, s.m.THO, s.m.THS, s.m.THE, s.h);
      const ConicReflectors r = antenna::conic_reflectors(d);
      std::vector<Vec3> sr;
      std::vector<Vec3> mr;
      for (int j = 0; j < 24; ++j) {
        const Vec3 dir = antenna::cone_direction(feed_axis(d), d.THE, 2 * std::numbers::pi * (j + 0.3) / 24);
        const antenna::TracedRay3 t = antenna::trace_conic_ray(r, dir, Vec3{0, 0, 1});
        ASSERT_TRUE(t.complete);
        sr.push_back(t.sr_point);
        mr.push_back(t.mr_point);
      }
      const Vec3 n = unit(cross(sr[6] - sr[0], sr[12] - sr[0]));
      for (const Vec3& p : sr) EXPECT_NEAR(dot(p - sr[0], n), 0, 1e-12 * d.DS);
      for (const Vec3& p : mr) EXPECT_NEAR(std::hypot(p.y - d.XCEN, p.z), d.DM / 2, 1e-12 * d.DM);
    }
  }
}

TEST(Families, RefusesWhatFixesNothing) {
  const struct {
    Family f;
    std::array<Param, 4> set;
    bool fixes;
  } kCases[] = {
      {Family::kClassicalCassegrain, {kDM, kF, kTHO, kDS}, false},
      {Family::kClassicalCassegrain, {kDM, kF, kTHO, kDISTM}, true},
      {Family::kClassicalGregorian, {kDM, kF, kTHO, kDISTM}, false},  // Lm fixed by F2's margin
      {Family::kClassicalGregorian, {kDM, kF, kTHO, kDS}, true},      // Ds holds e, so Te
      {Family::kCompensatedCassegrain, {kDM, kF, kTHO, kDS}, true},
      {Family::kCompensatedGregorian, {kDM, kF, kTHO, kDISTM}, true},
      {Family::kCompensatedGregorian, {kDM, kF, kTHO, kDM}, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(why_not_fixed(c.f, c.set).empty(), c.fixes) << family_name(c.f) << " " << why_not_fixed(c.f, c.set);
  }
  EXPECT_EQ(why_not_fixed(Family::kCompensatedCassegrain, std::array<Param, 3>{kDM, kF, kTHO}),
            "four parameters are needed, 3 given");
  EXPECT_EQ(why_not_fixed(Family::kClassicalGregorian, std::array<Param, 4>{kDM, kF, kTHO, kDISTM}),
            "Dm, F and To fix Lm in the classical Gregorian (THS by G1, then C by F2's margin): "
            "prescribe Ds or Te instead of one of them");

  // The compensated Gregorian's scale is the engineer's margin: refused without it.
  FamilyPrescription p{Family::kCompensatedGregorian, {{{kDM, 1}, {kF, 1}, {kTHO, 45 * kDeg}, {kTHE, 12 * kDeg}}}, {}};
  const FamilySolution none = solve_family(p);
  EXPECT_TRUE(none.designs.empty());
  EXPECT_EQ(none.why,
            "the compensated Gregorian has nothing in the beam to fix its scale: give the margin h, the "
            "subreflector's clearance below the beam");
  // A clearance below the lower edge's height would need the subreflector above the axis.
  p.h = 0.01;
  const FamilySolution low = solve_family(p);
  EXPECT_TRUE(low.designs.empty());
  EXPECT_EQ(low.why, "C > 0 (the margin above the lower edge's height, 2 F tan((To - THS)/2)) fails");
  p.h = 0.5;  // the lower edge stands 0.28 above the axis
  EXPECT_EQ(solve_family(p).designs.size(), 1u);
}

TEST(Families, NoDesignSaysTheFirstFailure) {
  // A classical Gregorian whose Te exceeds THS (Dm F To fix THS 23.66°): no ellipse.
  FamilyPrescription p{Family::kClassicalGregorian,
                       {{{kDM, 0.854043}, {kF, 0.9}, {kTHO, 39.1522 * kDeg}, {kTHE, 30 * kDeg}}},
                       {}};
  const FamilySolution s = solve_family(p);
  EXPECT_TRUE(s.designs.empty());
  EXPECT_EQ(s.why, "Te < THS fails");
  // A prescribed value that no design has, said before anything is solved.
  const struct {
    Param param;
    double value;
    const char* why;
  } kOwn[] = {
      {kF, -1, "F > 0 fails"},
      {kDM, std::numeric_limits<double>::quiet_NaN(), "Dm > 0 fails"},
      {kTHE, 95 * kDeg, "0 < Te < 90 deg fails"},
      {kTHO, 181 * kDeg, "To + THS < 180 deg fails"},
  };
  for (const auto& c : kOwn) {
    FamilyPrescription q = p;
    q.family = Family::kCompensatedCassegrain;
    for (Prescribed& g : q.given) {
      if (g.param == c.param) g.value = c.value;
    }
    EXPECT_EQ(solve_family(q).why, c.why);
  }
  // The classical Cassegrain, today's solver, says the same.
  p.family = Family::kClassicalCassegrain;
  EXPECT_EQ(solve_family(p).why, "Te < THS fails");
}

// Where a prescription without a design would have one: the worked Cassegrain's Dm, F and To with
// Te 80° has none, and Te's range holds the worked 8°, 12° and 16°; each end is an edge, with a
// design at it and none just beyond. The other three, with Te 80° held, have no range at all.
TEST(Families, FeasibleRangesOfAPrescriptionWithoutADesign) {
  FamilyPrescription p{Family::kCompensatedCassegrain,
                       {{{kDM, 0.854043}, {kF, 0.9}, {kTHO, 39.1522 * kDeg}, {kTHE, 80 * kDeg}}},
                       0.0};
  ASSERT_TRUE(solve_family(p).designs.empty());
  const std::vector<FeasibleRange> ranges = feasible_ranges(p);
  ASSERT_EQ(ranges.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(ranges[i].intervals.empty()) << param_info(ranges[i].param).symbol;
  ASSERT_EQ(ranges[3].param, kTHE);
  ASSERT_EQ(ranges[3].intervals.size(), 1u);
  const Interval te = ranges[3].intervals[0];
  EXPECT_FALSE(te.lo_bound || te.hi_bound);
  EXPECT_LT(te.lo, 8 * kDeg);
  EXPECT_GT(te.hi, 16 * kDeg);
  const auto designs_at = [&](double v) {
    FamilyPrescription q = p;
    q.given[3].value = v;
    return solve_family(q).designs.size();
  };
  EXPECT_GT(designs_at(te.lo), 0u);
  EXPECT_GT(designs_at(te.hi), 0u);
  EXPECT_EQ(designs_at(te.lo - 1e-9), 0u);
  EXPECT_EQ(designs_at(te.hi + 1e-9), 0u);
}

// The horn's clearance. With no size it is F2's; in a classical Cassegrain it turns negative
// exactly where the aperture integrator's shadow of the horn (antenna/aperture.h) starts to cover
// some of the aperture; in a compensated design it is the least distance, over points of the
// horn's disk traced along x, from the beam's axis, less the beam's radius.
TEST(Families, HornClearance) {
  for (const Family f : kFamilies) {
    SCOPED_TRACE(std::string(family_name(f)));
    for (const Source& s : box(f, 6, 77)) {
      const FamilyDesign d = family_design(f, s.F, s.m.THO, s.m.THS, s.m.THE, s.h);
      EXPECT_EQ(horn_gap(d, 0), d.F2_GAP);
      const Vec3 F2 = feed_point(d);
      const Vec3 a = feed_axis(d);
      const Vec3 w = cross(Vec3{0, 0, 1}, a);
      for (const double horn : {0.05 * d.DM, 0.3 * d.DM, d.DM}) {
        const double gap = horn_gap(d, horn);
        if (f == Family::kClassicalCassegrain) {
          const DoubleDesign c = forward_design(d.F, d.THO, d.THS, d.THE, d.H);
          const double covered = antenna::horn_shadow(c, horn, std::numeric_limits<double>::quiet_NaN(), 0).area_fraction;
          EXPECT_EQ(covered > 0, gap < 0) << horn << " " << gap << " " << covered;
        }
        // The disk, point by point (rings and spokes), seen along x.
        double least = std::numeric_limits<double>::infinity();
        for (int i = 0; i <= 100; ++i) {
          for (int j = 0; j < 360; ++j) {
            const double rho = horn / 2 * i / 100;
            const double t = 2 * std::numbers::pi * j / 360;
            const Vec3 p = F2 + (rho * std::cos(t)) * w + (rho * std::sin(t)) * Vec3{0, 0, 1};
            least = std::min(least, std::hypot(p.y - d.XCEN, p.z));
          }
        }
        EXPECT_NEAR(gap, least - d.DM / 2, 5e-3 * horn);  // within a ring's step
      }
    }
  }
}

// The classical Cassegrain of the forward model is the family design of the same angles.
TEST(Families, ClassicalCassegrainIsTodays) {
  const DoubleDesign d = forward_design(1, 45 * kDeg, 35.2368 * kDeg, 15 * kDeg, 0.01);
  const FamilyDesign f = family_design(d);
  for (const ParamInfo& p : kParams) EXPECT_NEAR(param_value(f, p.param), param_value(d, p.param), 1e-14);
  EXPECT_NEAR(f.ECC, d.ECC, 1e-13);
  EXPECT_NEAR(f.C, d.C, 1e-14);
  EXPECT_NEAR(f.CLR, d.CLR, 1e-14);
  EXPECT_EQ(f.ALPHA, d.THO);
  EXPECT_EQ(f.BETA, 0);
}

}  // namespace
}  // namespace ombrelta

// The five option solvers on their worked designs, the contract on which fields a solve reads and
// writes, the designs that bring pauses or not-a-number fields, and the two closing quantities.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/arith.h"
#include "geometry/clearance.h"
#include "geometry/options.h"
#include "geometry/quadr.h"
#include "geometry/relations.h"
#include "geometry/rtflsp.h"
#include "geometry/solvers.h"
#include "tests/geometry_test_support.h"

namespace ombrelta {
namespace {

using test_support::dbl;
using test_support::deg;
using test_support::PauseLog;
using test_support::rad;

using Member = float DesignGeometry::*;

struct Field {
  const char* name;
  Member member;
  bool angle;  // stored in radians, compared in degrees as the report shows it
};
constexpr Field kDM{"DM", &DesignGeometry::DM, false};
constexpr Field kF{"F", &DesignGeometry::F, false};
constexpr Field kTHO{"THO", &DesignGeometry::THO, true};
constexpr Field kDS{"DS", &DesignGeometry::DS, false};
constexpr Field kA{"A", &DesignGeometry::A, false};
constexpr Field kC{"C", &DesignGeometry::C, false};
constexpr Field kTHS{"THS", &DesignGeometry::THS, true};
constexpr Field kTHE{"THE", &DesignGeometry::THE, true};
constexpr Field kECC{"ECC", &DesignGeometry::ECC, false};
constexpr Field kDISTM{"DISTM", &DesignGeometry::DISTM, false};
constexpr Field kTHV{"THV", &DesignGeometry::THV, true};
constexpr Field kCLR{"CLR", &DesignGeometry::CLR, false};
constexpr Field kXCEN{"XCEN", &DesignGeometry::XCEN, false};

// The eleven fields a solver deals in; CLR and XCEN belong to the caller.
constexpr std::array<Field, 11> kSolverFields{kDM,  kF,   kTHO, kDS,    kA,  kC,
                                              kTHS, kTHE, kECC, kDISTM, kTHV};

bool prescribed_in(int option, const Field& f) {
  for (const Param p : option_spec(option).prescribed) {
    if (param_info(p).field == f.member) return true;
  }
  return false;
}

// A figure of a worked design and how far it may be off: half a unit of its last digit, as a
// report field rounded to those digits shows it.
struct Want {
  Field field;
  double value;
  double tolerance;
};
constexpr double kD2 = 0.005;
constexpr double kD3 = 0.0005;
constexpr double kD4 = 0.00005;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

struct Example {
  const char* name;
  int option;
  std::array<float, 4> typed;  // in the order of the option's prescribed fields; angles in degrees
  std::vector<Want> want;
  std::vector<std::string> pauses;
};

const std::string kBracket(kNotBracketed);
const std::string kLimit(kTooManyIterations);

// The worked designs. Every figure of A is the semi-axis C/ECC of the subreflector hyperbola.
const Example kExamples[] = {
    {"option 1",
     1,
     {1.0f, 45.0f, 0.2f, 15.0f},
     {{kTHS, 35.24, kD2},
      {kDM, 1.5144, kD4},
      {kECC, 2.4162, kD4},
      {kC, 0.2574, kD4},
      {kA, 0.1065, kD4},
      {kDISTM, 0.6568, kD4},
      {kTHV, 5.55, kD2},
      {kCLR, 0.0, kD4},
      {kXCEN, 0.9280, kD4}},
     {}},
    // At THO = 89° the diameter G2 gives rises from 0.580 at THS = 10° to a peak of 1.76 near 67°
    // and falls to 1.62 at 80°, so the residual 0.5675 − G2 is negative at every scan point and
    // turns positive only below 10°, at about 9.75°. The scan, which ends at 10°, sees no sign
    // change; the search gets 10° to 80°, pauses since both residuals are negative, and its first
    // chord reaches past 10° to bracket the root. A scan one point longer, to 9.5°, would bracket
    // it itself, without a pause.
    {"option 1, root just below the scanned range",
     1,
     {1.0f, 89.0f, 0.5675f, 5.0f},
     {{kTHS, 9.75, kD2}, {kDM, 0.6754, kD4}},
     {kBracket}},
    {"option 2, the option 1 design again",
     2,
     {1.5144f, 1.0f, 0.2f, 15.0f},
     {{kTHO, 45.00, kD2},
      {kTHS, 35.24, kD2},
      {kECC, 2.416, kD3},
      {kC, 0.2574, kD4},
      {kA, 0.1065, kD4},
      {kDISTM, 0.6568, kD4},
      {kTHV, 5.55, kD2}},
     {}},
    {"option 2, THS0 above 50 degrees",
     2,
     {4.1079f, 1.5f, 0.4f, 20.0f},
     {{kTHO, 60.00, kD2}, {kTHS, 50.80, kD2}},
     {kBracket}},
    {"option 3",
     3,
     {100.0f, 60.0f, 45.0f, 15.0f},
     {{kTHS, 38.40, kD2},
      {kDS, 8.652, kD3},
      {kECC, 2.216, kD3},
      {kC, 10.80, kD2},
      {kDISTM, 48.69, kD2},
      {kTHV, 3.82, kD2},
      {kA, 4.875, kD3}},
     {}},
    {"option 4, the option 3 design again",
     4,
     {100.0f, 45.0f, 8.6519f, 48.692f},
     {{kTHS, 38.40, kD2},
      {kF, 60.00, kD2},
      {kC, 10.80, kD2},
      {kECC, 2.216, kD3},
      {kTHE, 15.00, kD2},
      {kTHV, 3.82, kD2},
      {kA, 4.875, kD3}},
     {}},
    // The third search stops on its step test short of the zero, so THO and F differ from the
    // exact design's 45° and 8.
    {"option 5",
     5,
     {10.0f, 2.2228f, 10.0f, 1.1074f},
     {{kTHV, 8.53, kD2},
      {kTHS, 29.53, kD2},
      {kTHO, 45.08, kD2},
      {kF, 7.995, kD3},
      {kECC, 1.994, kD3},
      {kC, 4.133, kD3},
      // For this design (C/ECC)·tan THE ≈ 0.3655, so C/ECC is that figure divided by tan 10°,
      // to the same relative accuracy.
      {kA, 0.3655 / std::tan(10.0 * kDegree), kD4 / std::tan(10.0 * kDegree)}},
     {}},
    // THV lies below the first search's 5°: one pause, and the search still finds it.
    {"option 5, the option 3 design again",
     5,
     {100.0f, 8.6519f, 15.0f, 48.692f},
     {{kTHV, 3.82, kD2},
      {kTHS, 38.40, kD2},
      {kF, 59.985, kD3},
      // This offset angle sits on the border between the two-decimal figures 45.03 and 45.04:
      // the focal length of 59.985 belongs to an offset angle of about 45.035° at this half
      // angle. So 45.04 is asked to ±0.01° rather than to half a unit of its last digit.
      {kTHO, 45.04, 0.01}},
     {kBracket}},
};

// A design record with every field set to `fill`, then the typed values in the option's
// prescribed fields, in the order the dialogue asks for them.
DesignGeometry prescribe(int option, const std::array<float, 4>& typed, float fill) {
  DesignGeometry g;
  for (const Field& f : kSolverFields) g.*f.member = fill;
  g.CLR = fill;
  g.XCEN = fill;
  for (std::size_t k = 0; k < 4; ++k) {
    const ParamInfo& p = param_info(option_spec(option).prescribed[k]);
    g.*p.field = p.angle ? rad(typed[k]) : typed[k];
  }
  return g;
}

double half_unit(int decimals) { return 0.5 * std::pow(10.0, -decimals); }

TEST(Solvers, WorkedDesignsToTheirDigits) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.name);
    DesignGeometry g = prescribe(e.option, e.typed, 0.0f);
    PauseLog log;
    solve(g, e.option, log.pause());
    EXPECT_EQ(log.shown(), e.pauses);
    for (const Want& w : e.want) {
      const float stored = g.*w.field.member;
      const double shown = w.field.angle ? deg(stored) : dbl(stored);
      EXPECT_NEAR(shown, w.value, w.tolerance) << w.field.name;
    }
  }
}

// The bits of a float, so that a NaN compares with itself.
std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

TEST(Solvers, ReadFourFieldsAndWriteSevenOthers) {
  constexpr float kSentinel = -777.25f;
  std::vector<const Example*> cases;
  for (const Example& e : kExamples) cases.push_back(&e);
  const Example infeasible{"option 2, infeasible", 2, {1.0f, 3.0f, 0.1f, 10.0f}, {}, {}};
  cases.push_back(&infeasible);

  for (const Example* e : cases) {
    SCOPED_TRACE(e->name);
    const DesignGeometry before = prescribe(e->option, e->typed, kSentinel);
    DesignGeometry g = before;
    PauseLog log;
    option_spec(e->option).solver(g, log.pause());
    for (const Field& f : kSolverFields) {
      if (prescribed_in(e->option, f)) {
        EXPECT_EQ(bits(g.*f.member), bits(before.*f.member)) << f.name << " changed";
      } else {
        EXPECT_NE(bits(g.*f.member), bits(kSentinel)) << f.name << " not written";
      }
    }
    EXPECT_EQ(bits(g.CLR), bits(kSentinel));
    EXPECT_EQ(bits(g.XCEN), bits(kSentinel));
  }
}

TEST(Solvers, ResultDependsOnThePrescribedFieldsAlone) {
  // The same four values over two different fillings of the other fields give the same bits.
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.name);
    DesignGeometry zero = prescribe(e.option, e.typed, 0.0f);
    DesignGeometry junk = prescribe(e.option, e.typed, 12345.0f);
    PauseLog log;
    option_spec(e.option).solver(zero, log.pause());
    option_spec(e.option).solver(junk, log.pause());
    for (const Field& f : kSolverFields)
      EXPECT_EQ(bits(zero.*f.member), bits(junk.*f.member)) << f.name;
  }
}

TEST(Solvers, InfeasibleOption2DesignComesOutNotANumber) {
  // DM = 1, F = 3, DS = 0.1, THE = 10°: a long focal length puts THS0 at 2·atan(1/12) ≈ 9.53°,
  // below the first interval, so the first search pauses and then finds it. The second search
  // starts at 10°, above THS0, where G1 has no real offset angle: its residual there is NaN, every
  // estimate is NaN, and it ends on the estimate limit. The design is then NaN throughout, and
  // the solve returns normally.
  DesignGeometry g = prescribe(2, {1.0f, 3.0f, 0.1f, 10.0f}, 0.0f);
  PauseLog log;
  solve(g, 2, log.pause());
  EXPECT_EQ(log.shown(), (std::vector<std::string>{kBracket, kLimit}));
  for (const Field& f : {kTHS, kTHO, kECC, kC, kDISTM, kTHV, kA, kCLR, kXCEN}) {
    EXPECT_TRUE(std::isnan(g.*f.member)) << f.name;
  }
  EXPECT_EQ(g.DM, 1.0f);
  EXPECT_EQ(g.F, 3.0f);
  EXPECT_EQ(g.DS, 0.1f);
  EXPECT_EQ(g.THE, rad(10.0f));
}

TEST(Solvers, ZeroFeedAngleLeavesTheSubreflectorUndefined) {
  // THE = 0 makes the feed see the subreflector under no angle: EINV = 1, and the half
  // interfocal distance, the feed distance and a are 0/0. The half angle does not depend on THE.
  DesignGeometry zero = prescribe(1, {1.0f, 45.0f, 0.2f, 0.0f}, 0.0f);
  DesignGeometry normal = prescribe(1, {1.0f, 45.0f, 0.2f, 15.0f}, 0.0f);
  PauseLog log;
  ocageo1(zero, log.pause());
  ocageo1(normal, log.pause());
  EXPECT_EQ(log.shown(), std::vector<std::string>{});
  EXPECT_EQ(zero.ECC, 1.0f);
  EXPECT_TRUE(std::isnan(zero.C));
  EXPECT_TRUE(std::isnan(zero.DISTM));
  EXPECT_TRUE(std::isnan(zero.A));
  EXPECT_EQ(zero.THS, normal.THS);
  EXPECT_EQ(zero.DM, normal.DM);
  EXPECT_EQ(zero.THV, normal.THV);
}

// Where a residual changes sign, from figures that follow from the geometry or the worked designs.
TEST(Residuals, OffsetAngleReachesZeroWhereTheApertureIsCentred) {
  // With THO = 0 the MR edges lie at ±THS and G1 reads DM = 4·F·tan(THS/2), so THMRM vanishes at
  // THS0 = 2·atan(DM/(4·F)): 41.47°, 68.8° and 9.53° for the three option 2 designs.
  struct Case {
    float DM, F;
    double THS0;
    int decimals;
  };
  const Case cases[] = {{1.5144f, 1.0f, 41.47, 2}, {4.1079f, 1.5f, 68.8, 1}, {1.0f, 3.0f, 9.53, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.THS0);
    const double THS0 = 2.0 * std::atan(dbl(c.DM) / (4.0 * dbl(c.F))) / dbl(DTR);
    EXPECT_NEAR(THS0, c.THS0, half_unit(c.decimals));
    const XV below{rad(static_cast<float>(THS0 - 0.01)), c.F, c.DM, 0.0f};
    const XV above{rad(static_cast<float>(THS0 + 0.01)), c.F, c.DM, 0.0f};
    EXPECT_LT(thmrm(below), 0.0f);
    EXPECT_GT(thmrm(above), 0.0f);
  }
}

TEST(Residuals, Option5LimitAngleLiesWhereItsScanSeesTheSignChange) {
  // The two option 5 designs: the first sign change of the upward scan at 30.0° and at 39.5°,
  // and the limit angle at about 29.98° and 39.24°.
  struct Case {
    std::array<float, 4> typed;
    float scan_point, limit;
  };
  const Case cases[] = {{{10.0f, 2.2228f, 10.0f, 1.1074f}, 30.0f, 29.98f},
                        {{100.0f, 8.6519f, 15.0f, 48.692f}, 39.5f, 39.24f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    DesignGeometry g = prescribe(5, c.typed, 0.0f);
    PauseLog log;
    ocageo5(g, log.pause());
    const auto at = [&](float degrees) { return thmrx(XV{rad(degrees), g.DM, g.THV, g.DS}); };
    EXPECT_LT(at(c.scan_point - 0.5f), 0.0f);
    EXPECT_GT(at(c.scan_point), 0.0f);
    EXPECT_LT(at(c.limit - 0.005f), 0.0f);
    EXPECT_GT(at(c.limit + 0.005f), 0.0f);
  }
}

// The residuals and closing steps as their formulas read, each sine, cosine and tangent called
// where the formula names it, in the evaluation type and operand order of the formula. The engine
// evaluates each elementary value once per residual or solve and reuses it; that must change no
// bit. A wrong value reused (the tangent of the wrong angle, a cosine taken before its angle is
// stored) shows in either build; a slip in operand order shows reliably in the secondary build,
// where the formulas round in float, while in double it mostly vanishes in the final rounding to
// float. Two NaNs count as equal: the sign of a NaN that arithmetic produces is left open, and the
// compiler's choice of operand registers decides it.
namespace as_written {

Wide s(float x) { return std::sin(wide(x)); }
Wide c(float x) { return std::cos(wide(x)); }
Wide t(float x) { return std::tan(wide(x)); }

// G2 as THMRR, THMRRP, THMRF and THMRE subtract it: the subreflector diameter at THS = th for the
// offset angle o; `four_f` is 4·F or F·4 as the residual writes it.
Wide g2(float th, float o, Wide four_f) {
  const Wide lower = wide(o) - wide(th);
  const Wide upper = wide(o) + wide(th);
  return s(th) * (std::sin(lower) * four_f) / ((std::cos(lower) + Wide{1}) * std::sin(upper));
}

float thmrr(const XV& v) { return narrow(wide(v[3]) - g2(v[0], v[2], Wide{4} * wide(v[1]))); }
float thmrm(const XV& v) {
  return narrow((s(v[0]) * (Wide{4} * wide(v[1])) - c(v[0]) * wide(v[2])) / wide(v[2]) - Wide{1});
}
float thmrrp(const XV& v) {
  const float T =
      narrow(std::acos((s(v[0]) * (Wide{4} * wide(v[1])) - c(v[0]) * wide(v[2])) / wide(v[2])));
  return narrow(wide(v[3]) - g2(v[0], T, Wide{4} * wide(v[1])));
}
float thmrd(const XV& v) {
  return narrow(wide(v[3]) - (s(v[0]) * (Wide{4} * wide(v[1]))) / (c(v[0]) + c(v[2])));
}
float thmrf(const XV& v) {
  const float Ft = narrow(((c(v[0]) + c(v[2])) * wide(v[3])) / (s(v[0]) * Wide{4}));
  return narrow(wide(v[1]) - g2(v[0], v[2], wide(Ft) * Wide{4}));
}
float themr(const XV& v) {
  return narrow(std::sin(wide(v[2]) - wide(v[0])) / wide(v[3]) -
                (s(v[2]) * (s(v[0]) * Wide{2})) / wide(v[1]));
}
struct ULM {
  float U, L, M;
};
ULM ulm(const XV& v) {
  const float U = narrow(t(v[2]) * (t(v[0]) * wide(v[1])));
  const float L = narrow(c(v[0]) * wide(U));
  const float M = narrow((t(v[0]) + t(v[2])) * (s(v[0]) * wide(v[3])));
  return ULM{U, L, M};
}
float thmrx(const XV& v) {
  const ULM p = ulm(v);
  return narrow((wide(p.M) - wide(p.L)) / (wide(p.U) - wide(p.M)) - Wide{1});
}
float thmre(const XV& v) {
  const ULM p = ulm(v);
  const float T = narrow(std::acos((wide(p.M) - wide(p.L)) / (wide(p.U) - wide(p.M))));
  const float Ft = narrow(((t(v[0]) + t(v[2])) * ((c(T) + Wide{1}) * wide(v[3]))) /
                          (t(v[2]) * (t(v[0]) * Wide{4})));
  return narrow(wide(v[3]) - g2(v[0], T, wide(Ft) * Wide{4}));
}

// G3 and G4, then ECC.
void g3_g4(DesignGeometry& g) {
  const float EINV = narrow((s(g.THS) * c(g.THE) - s(g.THE) * c(g.THS)) / (s(g.THE) + s(g.THS)));
  g.ECC = narrow(Wide{1} / wide(EINV));
  g.C = narrow(((c(g.THE) - wide(EINV)) * wide(g.DS)) /
               (s(g.THE) * ((Wide{1} - wide(EINV) * wide(EINV)) * Wide{2})));
}
// G6 for THV.
void g6(DesignGeometry& g) {
  g.THV = narrow(std::atan((t(g.THS) * ((c(g.THO) + Wide{1}) * wide(g.DS))) /
                           (t(g.THS) * (Wide{4} * wide(g.F)) - (c(g.THO) + Wide{1}) * wide(g.DS))));
}
// G7, with sin THE in its denominator: the semi-axis C/ECC.
void g7(DesignGeometry& g) {
  g.A = narrow(((c(g.THE) * wide(g.ECC) - Wide{1}) * wide(g.DS)) /
               (s(g.THE) * ((wide(g.ECC) * wide(g.ECC) - Wide{1}) * Wide{2})));
}
// G3 to G7, for options 1 to 3.
void close_subreflector(DesignGeometry& g) {
  g3_g4(g);
  g.DISTM = narrow((Wide{2} * wide(g.F)) / (c(g.THO) + Wide{1}) - Wide{2} * wide(g.C));
  g6(g);
  g7(g);
}

// The closing steps of option k from the angles its searches found (THS, and THV for option 5),
// then the beam clearance and the offset centre.
void close_design(DesignGeometry& g, int option) {
  switch (option) {
    case 1:
      g.DM = narrow((s(g.THS) * (Wide{4} * wide(g.F))) / (c(g.THS) + c(g.THO)));
      close_subreflector(g);
      break;
    case 2:
      g.THO = narrow(
          std::acos((s(g.THS) * (Wide{4} * wide(g.F)) - c(g.THS) * wide(g.DM)) / wide(g.DM)));
      close_subreflector(g);
      break;
    case 3:
      g.DS = narrow(g2(g.THS, g.THO, Wide{4} * wide(g.F)));
      close_subreflector(g);
      break;
    case 4: {
      g.F = narrow(((c(g.THS) + c(g.THO)) * wide(g.DM)) / (s(g.THS) * Wide{4}));
      g.C = narrow(wide(g.F) / (c(g.THO) + Wide{1}) - wide(g.DISTM) / Wide{2});
      const std::array<float, 3> COEF{
          narrow(c(g.THS) * wide(g.DS) - (wide(g.C) * Wide{2}) * s(g.THS)), g.DS,
          narrow((wide(g.C) * Wide{2}) * s(g.THS))};
      std::array<Complex32, 2> ROOTS;
      int IFLAG = 0;
      quadr(COEF, ROOTS, IFLAG);
      float EINV = ROOTS[0].re;
      if (EINV >= 1 || EINV <= 0) EINV = ROOTS[1].re;
      g.ECC = narrow(Wide{1} / wide(EINV));
      const Wide e = wide(EINV);
      g.THE = narrow(std::acos((c(g.THS) * (e * e + Wide{1}) + e * Wide{2}) /
                               (e * e + Wide{1} + c(g.THS) * (e * Wide{2}))));
      g6(g);
      g7(g);
      break;
    }
    case 5: {
      const float U = narrow(t(g.THV) * (t(g.THS) * wide(g.DM)));
      const float L = narrow(t(g.THV) * (t(g.THS) * (c(g.THS) * wide(g.DM))));
      const float M = narrow((t(g.THS) + t(g.THV)) * (s(g.THS) * wide(g.DS)));
      g.THO = narrow(std::acos((wide(M) - wide(L)) / (wide(U) - wide(M))));
      g.F = narrow(((t(g.THS) + t(g.THV)) * ((c(g.THO) + Wide{1}) * wide(g.DS))) /
                   (t(g.THV) * (t(g.THS) * Wide{4})));
      g3_g4(g);
      g7(g);
      break;
    }
    default:
      FAIL() << "no option " << option;
  }
  const float EINV = narrow(Wide{1} / wide(g.ECC));
  const float T = narrow((std::sin(wide(g.THO) + wide(g.THS)) *
                          ((Wide{1} - wide(EINV) * wide(EINV)) * wide(g.C))) /
                         (c(g.THS) + wide(EINV)));
  const Wide lower = wide(g.THO) - wide(g.THS);
  const Wide upper = wide(g.THO) + wide(g.THS);
  g.CLR = narrow((std::sin(lower) * (Wide{2} * wide(g.F))) / (std::cos(lower) + Wide{1}) - wide(T));
  g.XCEN = narrow((std::sin(lower) / (std::cos(lower) + Wide{1}) +
                   std::sin(upper) / (std::cos(upper) + Wide{1})) *
                  wide(g.F));
}

}  // namespace as_written

bool same(float a, float b) { return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b)); }

// Digit k of a grid index i in base 5 picks the k-th value of a case from a list of five.
std::size_t pick(int i, std::size_t k) {
  constexpr int kPlace[] = {1, 5, 25, 125};
  return static_cast<std::size_t>(i / kPlace[k] % 5);
}

TEST(Residuals, EveryBitAsTheFormulasRead) {
  struct Case {
    const char* name;
    Residual engine, written;
    std::array<bool, 3> angle;  // which of XV(2..4) is an angle
  };
  const Case cases[] = {
      {"THMRR", thmrr, as_written::thmrr, {false, true, false}},
      {"THMRM", thmrm, as_written::thmrm, {false, false, false}},
      {"THMRRP", thmrrp, as_written::thmrrp, {false, false, false}},
      {"THMRD", thmrd, as_written::thmrd, {false, true, false}},
      {"THMRF", thmrf, as_written::thmrf, {false, true, false}},
      {"THEMR", themr, as_written::themr, {false, true, false}},
      {"THMRX", thmrx, as_written::thmrx, {false, true, false}},
      {"THMRE", thmre, as_written::thmre, {false, true, false}},
  };
  const float lengths[] = {0.2f, 1.0f, 2.2228f, 8.6519f, 60.0f};
  const float angles[] = {3.0f, 8.53f, 15.0f, 45.0f, 89.0f};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int differing = 0;
    for (int step = 0; step <= 120; ++step) {
      const float trial = rad(0.75f * static_cast<float>(step));  // 0° to 90°
      for (int i = 0; i < 125; ++i) {
        XV xv{trial, 0, 0, 0};
        for (std::size_t j = 0; j < 3; ++j) {
          xv[j + 1] = k.angle[j] ? rad(angles[pick(i, j)]) : lengths[pick(i, j)];
        }
        if (!same(k.engine(xv), k.written(xv))) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// The closing steps, every bit as the formulas read them (see as_written above): a guard of
// operand order and of the reuse of elementary values, which the output of both builds depends
// on. It restates the solvers' formulas, so it cannot show one wrong: the ray tracer's tests and
// Solvers.Option4FindsTheAntennaWorkedByHand below check what the formulas compute.
TEST(Solvers, ClosingStepsEveryBitAsTheFormulasRead) {
  const float lengths[] = {0.2f, 1.5144f, 8.6519f, 48.692f, 100.0f};
  const float angles[] = {5.0f, 15.0f, 35.24f, 45.0f, 70.0f};
  for (int option = 1; option <= kOptionCount; ++option) {
    SCOPED_TRACE(option);
    int differing = 0;
    for (int i = 0; i < 625; ++i) {
      std::array<float, 4> typed{};
      for (std::size_t k = 0; k < 4; ++k) {
        const bool angle = param_info(option_spec(option).prescribed[k]).angle;
        typed[k] = angle ? angles[pick(i, k)] : lengths[pick(i, k)];
      }
      DesignGeometry g = prescribe(option, typed, 0.0f);
      PauseLog log;
      solve(g, option, log.pause());
      DesignGeometry written = prescribe(option, typed, 0.0f);
      written.THS = g.THS;
      written.THV = g.THV;  // option 5 finds it by a search; options 1 to 4 recompute it
      as_written::close_design(written, option);
      for (const Field& f : kSolverFields) {
        if (!same(g.*f.member, written.*f.member)) ++differing;
      }
      if (!same(g.CLR, written.CLR) || !same(g.XCEN, written.XCEN)) ++differing;
    }
    EXPECT_EQ(differing, 0);
  }
}

// Option 4 against antennas worked out by hand from the two conics, not from the engine's
// relations: the design is built forward from F, THO, THS and the subreflector's EINV = 1/ECC,
// its four prescribed figures DM, THO, DS and DISTM are handed to the solver, and every quantity
// the solver closes must come back. The solver goes the other way: F from DM, C from DISTM, EINV
// from a quadratic in the chord, THE from an arc cosine; a wrong formula, a wrong root of the
// quadratic or a wrong sign comes back as another antenna. The bit-for-bit test above cannot tell,
// as it restates the solver's own formulas.
//
// F1 at the origin. The paraboloid, focal length F: a point seen from F1 at ψ from its axis lies
// 2·F/(1 + cos ψ) away, at the height 2·F·tan(ψ/2) over the axis. Its edges are seen at THO ∓ THS,
// so DM = 2·F·(tan((THO + THS)/2) − tan((THO − THS)/2)), and the point on the subreflector axis
// (ψ = THO) lies R = 2·F/(1 + cos THO) from F1.
// The subreflector: the branch around F1 of the hyperbola with foci F1 and F2, F2 at 2·C along the
// subreflector axis; a point P at r from F1, seen at θ from that axis, lies r + 2·A from F2, so
// (r + 2·A)² = r² + 4·C² − 4·C·r·cos θ, and r = (C² − A²)/(A + C·cos θ) = C·(1 − EINV²)/(EINV + cos θ).
// Its edges are seen from F1 at ±THS about its axis, as the paraboloid's are about THO, and stand
// r(THS) from F1: the chord DS = 2·r·sin THS.
// The three options that close on a zero clearance, 4 among them, put the subreflector's upper
// edge on the ray that leaves the paraboloid's lower edge parallel to the axis:
// r·sin(THO + THS) = 2·F·tan((THO − THS)/2). That fixes r, and then C for the EINV chosen.
// Seen from F2 (at 2·C on the axis) the edge is at tan THE = r·sin THS/(2·C − r·cos THS); seen from
// the paraboloid point on the axis, at tan THV = r·sin THS/(R − r·cos THS). DISTM = R − 2·C and
// A = C·EINV.
TEST(Solvers, Option4FindsTheAntennaWorkedByHand) {
  struct Case {
    double THO, THS, EINV;  // degrees, degrees, 1/ECC
  };
  const Case cases[] = {{60.0, 40.0, 0.4}, {45.0, 30.0, 0.5}};
  constexpr double F = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "THO " << c.THO << " THS " << c.THS << " EINV " << c.EINV);
    const double THO = c.THO * kDegree;
    const double THS = c.THS * kDegree;
    const double DM = 2.0 * F * (std::tan((THO + THS) / 2.0) - std::tan((THO - THS) / 2.0));
    const double R = 2.0 * F / (1.0 + std::cos(THO));
    const double r = 2.0 * F * std::tan((THO - THS) / 2.0) / std::sin(THO + THS);
    const double DS = 2.0 * r * std::sin(THS);
    const double C = r * (c.EINV + std::cos(THS)) / (1.0 - c.EINV * c.EINV);
    const double DISTM = R - 2.0 * C;
    const double THE = std::atan(r * std::sin(THS) / (2.0 * C - r * std::cos(THS)));
    const double THV = std::atan(r * std::sin(THS) / (R - r * std::cos(THS)));
    const double A = C * c.EINV;
    ASSERT_GT(DISTM, 0.0);  // F2 between the subreflector and the paraboloid: an antenna

    DesignGeometry g = prescribe(4, {static_cast<float>(DM), static_cast<float>(c.THO),
                                     static_cast<float>(DS), static_cast<float>(DISTM)}, 0.0f);
    PauseLog log;
    solve(g, 4, log.pause());
    EXPECT_EQ(log.shown(), std::vector<std::string>{});
    // The search stops within a few 1e-5 rad of its root; the rest follows from THS at condition
    // numbers of a few. 1e-3 relative and 0.01° leave room for that and for float's rounding, and
    // are orders of magnitude below what a wrong relation gives.
    EXPECT_NEAR(deg(g.THS), c.THS, 0.01);
    EXPECT_NEAR(dbl(g.F), F, 1e-3 * F);
    EXPECT_NEAR(dbl(g.C), C, 1e-3 * C);
    EXPECT_NEAR(dbl(g.ECC), 1.0 / c.EINV, 1e-3 / c.EINV);
    EXPECT_NEAR(deg(g.THE), THE / kDegree, 0.01);
    EXPECT_NEAR(deg(g.THV), THV / kDegree, 0.01);
    EXPECT_NEAR(dbl(g.A), A, 1e-3 * A);
    EXPECT_NEAR(dbl(g.CLR), 0.0, 1e-3 * F);  // the zero clearance the design was built on
  }
}

TEST(Relations, EdgeAngleTurnsNegativeWhenTheChordLiesBeyondTheReflector) {
  // THS = 10°, THO = 45°, DS = 1, F = 0.1: the chord's midpoint, DS/(2·tan THS) ≈ 2.84 from F1,
  // lies beyond the MR point on the SR axis, 2·F/(1 + cos THO) ≈ 0.117 from F1. Seen from that
  // point the edge is then behind it, and the one-argument arc tangent gives a negative angle.
  const double THS = dbl(rad(10.0f));
  const double THO = dbl(rad(45.0f));
  const double to_mr = 0.2 / (1.0 + std::cos(THO));
  const double to_chord = 1.0 / (2.0 * std::tan(THS));
  const double want = std::atan(0.5 / (to_mr - to_chord));
  const float THV =
      narrow(g6_thv(std::tan(wide(rad(10.0f))), std::cos(wide(rad(45.0f))), 1.0f, 0.1f));
  EXPECT_LT(THV, 0.0f);
  EXPECT_NEAR(THV, want, 1e-6);
}

TEST(Centero, MidpointOfTheReflectorEdges) {
  // The MR edges stand 2·F·tan(x/2) from the axis for x = THO ∓ THS; the centre is their mean.
  struct Case {
    float F, THO, THS;
  };
  const Case cases[] = {
      {2.0f, 60.0f, 0.0f},  // no extent: the point seen at THO, 4·tan 30°
      {1.0f, 45.0f, 35.24f},
      {60.0f, 45.0f, 38.40f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.THS);
    const double lower = dbl(rad(c.THO)) - dbl(rad(c.THS));
    const double upper = dbl(rad(c.THO)) + dbl(rad(c.THS));
    const double want = dbl(c.F) * (std::tan(lower / 2.0) + std::tan(upper / 2.0));
    EXPECT_NEAR(centero(c.F, rad(c.THO), rad(c.THS)), want, 4e-7 * want);
  }
}

TEST(Cleara, ZeroEccentricityIsNotANumber) {
  EXPECT_TRUE(std::isnan(cleara(1.0f, 0.25f, rad(45.0f), rad(35.0f), 0.0f)));
}

}  // namespace
}  // namespace ombrelta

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
#include "geometry/relations.h"
#include "geometry/rtflsp.h"
#include "geometry/solvers.h"
#include "tests/geometry_test_support.h"

namespace ombrelta {
namespace {

using test_support::deg;
using test_support::PauseLog;
using test_support::rad;
using test_support::Solver;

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

struct Option {
  Solver solve;
  std::array<Field, 4> prescribed;
};
// clang-format off
const Option kOptions[] = {
    {ocageo1, {kF, kTHO, kDS, kTHE}},
    {ocageo2, {kDM, kF, kDS, kTHE}},
    {ocageo3, {kDM, kF, kTHO, kTHE}},
    {ocageo4, {kDM, kTHO, kDS, kDISTM}},
    {ocageo5, {kDM, kDS, kTHE, kDISTM}},
};
// clang-format on

bool prescribed_in(const Option& option, const Field& f) {
  for (const Field& p : option.prescribed) {
    if (p.member == f.member) return true;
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
constexpr double kD1 = 0.05;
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

// A design record with every field set to `fill`, then the typed values in their fields.
DesignGeometry prescribe(const Option& option, const std::array<float, 4>& typed, float fill) {
  DesignGeometry g;
  for (const Field& f : kSolverFields) g.*f.member = fill;
  g.CLR = fill;
  g.XCEN = fill;
  for (std::size_t k = 0; k < 4; ++k) {
    const Field& f = option.prescribed[k];
    g.*f.member = f.angle ? rad(typed[k]) : typed[k];
  }
  return g;
}

// What the design dialogue does after a solver: the two closing quantities.
void close_design(DesignGeometry& g) {
  g.CLR = cleara(g.F, g.C, g.THO, g.THS, g.ECC);
  g.XCEN = centero(g.F, g.THO, g.THS);
}

double half_unit(int decimals) { return 0.5 * std::pow(10.0, -decimals); }

TEST(Solvers, WorkedDesignsToTheirDigits) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.name);
    const Option& option = kOptions[e.option - 1];
    DesignGeometry g = prescribe(option, e.typed, 0.0f);
    PauseLog log;
    option.solve(g, log.pause());
    close_design(g);
    EXPECT_EQ(log.shown(), e.pauses);
    for (const Want& w : e.want) {
      const float stored = g.*w.field.member;
      const double shown = w.field.angle ? deg(stored) : wide(stored);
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
    const Option& option = kOptions[e->option - 1];
    const DesignGeometry before = prescribe(option, e->typed, kSentinel);
    DesignGeometry g = before;
    PauseLog log;
    option.solve(g, log.pause());
    for (const Field& f : kSolverFields) {
      if (prescribed_in(option, f)) {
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
    const Option& option = kOptions[e.option - 1];
    DesignGeometry zero = prescribe(option, e.typed, 0.0f);
    DesignGeometry junk = prescribe(option, e.typed, 12345.0f);
    PauseLog log;
    option.solve(zero, log.pause());
    option.solve(junk, log.pause());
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
  const Option& option = kOptions[1];
  DesignGeometry g = prescribe(option, {1.0f, 3.0f, 0.1f, 10.0f}, 0.0f);
  PauseLog log;
  option.solve(g, log.pause());
  close_design(g);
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
  DesignGeometry zero = prescribe(kOptions[0], {1.0f, 45.0f, 0.2f, 0.0f}, 0.0f);
  DesignGeometry normal = prescribe(kOptions[0], {1.0f, 45.0f, 0.2f, 15.0f}, 0.0f);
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
    const double THS0 = 2.0 * std::atan(wide(c.DM) / (4.0 * wide(c.F))) / wide(DTR);
    EXPECT_NEAR(THS0, c.THS0, half_unit(c.decimals));
    const XV below{rad(narrow(THS0 - 0.01)), c.F, c.DM, 0.0f};
    const XV above{rad(narrow(THS0 + 0.01)), c.F, c.DM, 0.0f};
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
    DesignGeometry g = prescribe(kOptions[4], c.typed, 0.0f);
    PauseLog log;
    ocageo5(g, log.pause());
    const auto at = [&](float degrees) { return thmrx(XV{rad(degrees), g.DM, g.THV, g.DS}); };
    EXPECT_LT(at(c.scan_point - 0.5f), 0.0f);
    EXPECT_GT(at(c.scan_point), 0.0f);
    EXPECT_LT(at(c.limit - 0.005f), 0.0f);
    EXPECT_GT(at(c.limit + 0.005f), 0.0f);
  }
}

TEST(Relations, EdgeAngleTurnsNegativeWhenTheChordLiesBeyondTheReflector) {
  // THS = 10°, THO = 45°, DS = 1, F = 0.1: the chord's midpoint, DS/(2·tan THS) ≈ 2.84 from F1,
  // lies beyond the MR point on the SR axis, 2·F/(1 + cos THO) ≈ 0.117 from F1. Seen from that
  // point the edge is then behind it, and the one-argument arc tangent gives a negative angle.
  const double THS = wide(rad(10.0f));
  const double THO = wide(rad(45.0f));
  const double to_mr = 0.2 / (1.0 + std::cos(THO));
  const double to_chord = 1.0 / (2.0 * std::tan(THS));
  const double want = std::atan(0.5 / (to_mr - to_chord));
  const float THV = narrow(g6_thv(rad(10.0f), rad(45.0f), 1.0f, 0.1f));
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
    const double lower = wide(rad(c.THO)) - wide(rad(c.THS));
    const double upper = wide(rad(c.THO)) + wide(rad(c.THS));
    const double want = wide(c.F) * (std::tan(lower / 2.0) + std::tan(upper / 2.0));
    EXPECT_NEAR(centero(c.F, rad(c.THO), rad(c.THS)), want, 4e-7 * want);
  }
}

TEST(Cleara, ZeroEccentricityIsNotANumber) {
  EXPECT_TRUE(std::isnan(cleara(1.0f, 0.25f, rad(45.0f), rad(35.0f), 0.0f)));
}

}  // namespace
}  // namespace ombrelta

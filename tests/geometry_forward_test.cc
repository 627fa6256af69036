// The forward model in double precision (geometry/forward.h): the dialogue's worked design, and
// designs across the realistic range, with and without a clearance margin, rebuilt and traced by
// the ray tracer (geometry/raytrace.h), which uses none of the relations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "geometry/forward.h"
#include "geometry/raytrace.h"

namespace ombrelta {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

// The dialogue's option 1 report: F 1, To 45°, Ds 0.2, Te 15° gives THS 35.24° (35.2368° to the
// four decimals its Ds was typed to), and these figures to half a unit of their last digit.
TEST(Forward, WorkedDesign) {
  const DoubleDesign d = forward_design(1, 45 * kDeg, 35.2368 * kDeg, 15 * kDeg);
  struct Figure {
    const char* name;
    double got, want, half_unit;
  };
  const Figure figures[] = {
      {"DM", d.DM, 1.5144, 5e-5},          {"DS", d.DS, 0.2000, 5e-5},
      {"ECC", d.ECC, 2.4162, 5e-5},        {"C", d.C, 0.2574, 5e-5},
      {"A", d.A, 0.1065, 5e-5},            {"DISTM", d.DISTM, 0.6568, 5e-5},
      {"THV", d.THV / kDeg, 5.55, 5e-3},   {"CLR", d.CLR, 0.0, 5e-5},
      {"XCEN", d.XCEN, 0.9280, 5e-5},
  };
  for (const Figure& f : figures) {
    SCOPED_TRACE(f.name);
    EXPECT_NEAR(f.got, f.want, f.half_unit);
  }
  EXPECT_TRUE(physical(d));
  // A hyperbola's semi-axis, from its two focal distances to the edge: the edge stands
  // Ds/(2·sin THE) from F2 and Ds/(2·sin THS) from F1, 2·A apart.
  EXPECT_NEAR(d.A, 0.25 * d.DS * (1 / std::sin(d.THE) - 1 / std::sin(d.THS)), 1e-15);
}

struct TraceCase {
  double F, THO, THS, THE, h;  // angles in degrees; h as a fraction of F
};

constexpr TraceCase kTraceCases[] = {
    {1, 45, 35.2368, 15, 0},  // the worked design
    {60, 45, 38.4, 15, 0},    // the dialogue's option 3 design
    {0.5, 20, 12, 6, 0},
    {100, 70, 50, 30, 0},
    {1, 50, 30, 12, 0.02},    // a margin: the subreflector stands clear of the beam
    {1, 50, 30, 12, 0.05},
    {8, 45, 29.5, 10, -0.01}, // a negative margin: the subreflector reaches into the beam
};

// Rebuilt from its float record, the design traces as a sound one does, and the tracer measures
// the clearance it was built for.
TEST(Forward, TracesWithItsMargin) {
  for (const TraceCase& c : kTraceCases) {
    SCOPED_TRACE(testing::Message() << "F " << c.F << " THO " << c.THO << " THS " << c.THS << " THE " << c.THE
                                    << " h/F " << c.h);
    const DoubleDesign d = forward_design(c.F, c.THO * kDeg, c.THS * kDeg, c.THE * kDeg, c.h * c.F);
    ASSERT_TRUE(physical(d));
    const TracedGeometry t = trace_design(to_float(d));
    ASSERT_EQ(t.fault, TraceFault::kNone);
    const Departures& dep = t.departures;
    EXPECT_LE(dep.a_semi_axis, kTraceLength);
    EXPECT_LE(dep.focus_image, kTraceConic);
    EXPECT_LE(dep.sr_edge_angle, kTraceAngle);
    EXPECT_LE(dep.chord, kTraceLength);
    EXPECT_LE(dep.mr_edge, kTraceLength);
    EXPECT_LE(dep.aperture, kTraceLength);
    EXPECT_LE(dep.centre, kTraceLength);
    EXPECT_LE(dep.collimation, kTraceConic);
    EXPECT_LE(dep.path_length, kTraceConic);
    EXPECT_LE(dep.feed_distance, kTraceLength);
    EXPECT_LE(dep.thv, kTraceAngle);
    EXPECT_LE(dep.clearance_gap, kTraceLength);
    // The margin itself, as the traced gap between the lower edge's beam and the upper SR edge.
    EXPECT_NEAR(t.clearance, c.h * c.F, kTraceLength * c.F);
  }
}

// Conditions of the physical domain, each failed by a design next to a physical one (with the
// lengths that follow from it: To below THS also turns Ds negative).
TEST(Forward, PhysicalFailures) {
  using enum Physical;
  struct Case {
    double F, THO, THS, THE;
    Physical fails;
  };
  const Case cases[] = {
      {-1, 45, 35, 15, kFPositive},
      {1, 45, 35, -1, kTePositive},
      {1, 45, 35, 36, kTeBelowThs},
      {1, 30, 35, 15, kThsBelowTo},  // To below THS: the MR reaches across its axis
      {1, 150, 35, 15, kSumBelow180},
      {1, 100, 40, 32, kSrInFront},  // To above 90° with no margin: the lower edge on the MR
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(physical_rule(c.fails));
    const std::vector<Physical> failed = physical_failures(forward_design(c.F, c.THO * kDeg, c.THS * kDeg, c.THE * kDeg));
    EXPECT_NE(std::find(failed.begin(), failed.end(), c.fails), failed.end());
  }
  EXPECT_TRUE(physical_failures(forward_design(1, 45 * kDeg, 35 * kDeg, 15 * kDeg)).empty());
}

// Every physical design traces, across the whole domain (To 1° to 178°, a margin from −0.1·F to
// 0.3·F): the domain refuses a subreflector beyond the main reflector, which the trace cannot pass.
// The traced gap, from the lower MR edge's beam to the SR edge farther from the axis, is the
// design's CLR, to the rounding of the float record it is traced from. A fixed generator
// (splitmix64), so every run sees the same designs.
TEST(Forward, EveryPhysicalDesignTraces) {
  std::uint64_t state = 3;
  const auto next = [&state] {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1p-53;
  };
  const auto in = [&](double lo, double hi) { return lo + (hi - lo) * next(); };
  int designs = 0;
  int above_90 = 0;
  while (designs < 2000) {
    const double F = std::pow(10.0, in(-2, 2));
    const double THO = in(1, 178) * kDeg;
    const double THS = in(0.5, 89) * kDeg;
    const DoubleDesign d = forward_design(F, THO, THS, in(0.1, THS / kDeg) * kDeg, in(-0.1, 0.3) * F);
    if (!physical(d)) continue;
    ++designs;
    if (d.THO > 90 * kDeg) ++above_90;
    const TracedGeometry t = trace_design(to_float(d));
    ASSERT_EQ(t.fault, TraceFault::kNone) << "F " << F << " THO " << THO / kDeg << " THS " << THS / kDeg;
    // The trace starts from the float record: its rounding, some 6e-8 of each length, grows by
    // the slopes of the conics at the edges.
    EXPECT_NEAR(t.mr_lower.y - std::max(t.sr_lower.y, t.sr_upper.y), d.CLR, 1e-5 * (F + d.DM + d.DS));
  }
  EXPECT_GT(above_90, 100);
}

}  // namespace
}  // namespace ombrelta

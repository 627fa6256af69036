// The complete solver (complete/solve_any.h): designs made by the forward model come back from
// every set of four of their parameters; close pairs and designs at the domain's edges; the sets
// that fix nothing; the feasible ranges of a prescription without a design; a clearance margin
// measured by the ray tracer; and the dialogue's float solvers on their own designs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "complete/solve_any.h"
#include "geometry/options.h"
#include "geometry/raytrace.h"
#include "tests/random_designs.h"

namespace ombrelta {
namespace {

using enum Param;

constexpr double kDeg = std::numbers::pi / 180;


// The fourteen sets that fix a design: the fifteen sets of four less Dm F To Ds.
std::vector<std::array<Param, 4>> fixing_sets() {
  std::vector<std::array<Param, 4>> sets;
  for (int a = 0; a < kParamCount; ++a)
    for (int b = a + 1; b < kParamCount; ++b)
      for (int c = b + 1; c < kParamCount; ++c)
        for (int e = c + 1; e < kParamCount; ++e) {
          const std::array<Param, 4> s{Param(a), Param(b), Param(c), Param(e)};
          if (fixes_design(s)) sets.push_back(s);
        }
  return sets;
}

Prescription prescribe(const DoubleDesign& d, const std::array<Param, 4>& set) {
  Prescription p;
  for (std::size_t i = 0; i < 4; ++i) p.given[i] = {set[i], param_value(d, set[i])};
  p.h = d.H;
  return p;
}

// The largest relative difference of the six parameters.
double distance(const DoubleDesign& a, const DoubleDesign& b) {
  double worst = 0;
  for (const ParamInfo& p : kParams) {
    const double want = param_value(b, p.param);
    worst = std::max(worst, std::fabs(param_value(a, p.param) - want) / std::fabs(want));
  }
  return worst;
}

double nearest(const std::vector<DoubleDesign>& solutions, const DoubleDesign& source) {
  double best = std::numeric_limits<double>::infinity();
  for (const DoubleDesign& s : solutions) best = std::min(best, distance(s, source));
  return best;
}

std::string describe(const DoubleDesign& d, const std::array<Param, 4>& set) {
  std::string s;
  for (const Param p : set) s += std::string(param_info(p).symbol) + " ";
  return s + "of F " + std::to_string(d.F) + " THO " + std::to_string(d.THO / kDeg) + " THS " +
         std::to_string(d.THS / kDeg) + " THE " + std::to_string(d.THE / kDeg) + " h " + std::to_string(d.H);
}

// The property: random physical designs (F 0.5 to 100, THO 20° to 70°, THS 10° to 50° below THO,
// THE 5° to THS − 3°, every fifth with a clearance margin up to 2 % of F) come back from every
// one of the fourteen sets of their parameters, among the solutions, within 1e-9 relative.
TEST(SolveAny, EveryDesignComesBackFromEverySet) {
  const auto sets = fixing_sets();
  ASSERT_EQ(sets.size(), 14u);
  for (const DoubleDesign& d : random_designs::classical_box(17, 300, 0.02)) {
    for (const auto& set : sets) {
      const std::vector<DoubleDesign> solutions = solve_any(prescribe(d, set));
      EXPECT_LE(nearest(solutions, d), 1e-9) << describe(d, set);
      for (const DoubleDesign& s : solutions) EXPECT_TRUE(physical(s)) << describe(d, set);
      EXPECT_TRUE(std::is_sorted(solutions.begin(), solutions.end(),
                                 [](const DoubleDesign& a, const DoubleDesign& b) { return a.THS < b.THS; }));
    }
  }
}

// F To Ds Te: for fixed F and To, Ds rises from 0 at THS = 0 to a peak and falls back to 0 at
// THS = To (the lower MR edge's beam comes down to the axis), so a Ds below the peak is reached
// twice. Close under the peak the two solutions lie close together, with the peak between them.
void two_solutions_close_together(double F) {
  const double THO = 45 * kDeg;
  const double THE = 15 * kDeg;
  // The peak of Ds over THS, by golden-section search on the forward model.
  double a = THE;
  double b = THO;
  const auto ds = [&](double ths) { return forward_design(F, THO, ths, THE).DS; };
  for (int k = 0; k < 200; ++k) {
    const double m1 = b - (b - a) * 0.6180339887498949;
    const double m2 = a + (b - a) * 0.6180339887498949;
    (ds(m1) < ds(m2) ? a : b) = ds(m1) < ds(m2) ? m1 : m2;
  }
  const double peak = 0.5 * (a + b);
  for (const double offset : {1e-2, 1e-3, 1e-4}) {
    SCOPED_TRACE(offset);
    const DoubleDesign d = forward_design(F, THO, peak - offset, THE);
    ASSERT_TRUE(physical(d));
    const std::vector<DoubleDesign> s = solve_any(prescribe(d, {kF, kTHO, kDS, kTHE}));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_LE(distance(s[0], d), 1e-9);
    EXPECT_LT(s[0].THS, peak);
    EXPECT_GT(s[1].THS, peak);
    // The mirror root lies about as far above the peak (Ds is nearly a parabola there).
    EXPECT_NEAR(s[1].THS - peak, offset, 0.2 * offset);
  }
  // At the peak itself the two merge into one.
  const DoubleDesign top = forward_design(F, THO, peak, THE);
  const std::vector<DoubleDesign> one = solve_any(prescribe(top, {kF, kTHO, kDS, kTHE}));
  ASSERT_GE(one.size(), 1u);
  ASSERT_LE(one.size(), 2u);
  EXPECT_LE(nearest(one, top), 1e-6);  // a double root is fixed to the root of rounding
}

TEST(SolveAny, TwoSolutionsCloseTogether) {
  for (const double F : {1e-3, 1.0, 1e3}) {
    SCOPED_TRACE(F);
    two_solutions_close_together(F);
  }
}

// Designs near each edge of the physical domain still come back from every set.
TEST(SolveAny, DesignsNearTheEdges) {
  struct Edge {
    const char* name;
    double F, THO, THS, THE;  // degrees
    double h;                 // a margin keeps Ds, and with it C, small enough for Lm > 0
  };
  const Edge edges[] = {
      {"Te near 0, THS near To (Ds small)", 1, 45, 44.5, 0.5, 0},
      {"Te near THS (ECC large)", 1, 45, 30, 29.5, 0},
      {"To + THS near 180 deg", 1, 100, 79, 20, 0.3662},
      // Where To is not given and small, T = tan(To/2) from T² (R1, R3) is a difference of nearly
      // equal terms; the solver takes it from the relation linear in T instead.
      {"THS and To small", 1, 2, 1, 0.8, 0},
      {"THS near 90 deg", 1, 90.5, 89, 30, 0.026082},
  };
  for (const Edge& e : edges) {
    const DoubleDesign d = forward_design(e.F, e.THO * kDeg, e.THS * kDeg, e.THE * kDeg, e.h);
    ASSERT_TRUE(physical(d)) << e.name;
    for (const auto& set : fixing_sets()) {
      EXPECT_LE(nearest(solve_any(prescribe(d, set)), d), 1e-9) << e.name << ": " << describe(d, set);
    }
  }
}

// The scale of a design does not matter: a design and its copies scaled by 1e-300, 1e-4 and 1e300
// (every length and the margin, the angles kept) come back from every set, and the copies are the
// design scaled. The polynomials grow as a length to the sixth power: unscaled, 1e60 overflowed
// and 1e-300 underflowed.
TEST(SolveAny, EveryScaleFrom1eMinus300To1e300) {
  const DoubleDesign unit = forward_design(1, 45 * kDeg, 35.2368 * kDeg, 15 * kDeg, 0.01);
  for (const double scale : {1e-300, 1e-4, 1.0, 1e60, 1e300}) {
    SCOPED_TRACE(scale);
    const DoubleDesign d = forward_design(scale, unit.THO, unit.THS, unit.THE, 0.01 * scale);
    ASSERT_TRUE(physical(d));
    EXPECT_NEAR(d.DM / scale, unit.DM, 1e-15 * unit.DM);  // the forward model is similar itself
    for (const auto& set : fixing_sets()) {
      const std::vector<DoubleDesign> got = solve_any(prescribe(d, set));
      EXPECT_LE(nearest(got, d), 1e-9) << describe(unit, set);
    }
  }
  // The reproducer at 1e60: Dm F Te Lm of the worked design (THS 35.2368°, To 45°).
  const Prescription p{{{{kDM, 1.5144429639360506e60}, {kF, 1e60}, {kTHE, 15 * kDeg}, {kDISTM, 0.6568021087539486e60}}}, 0};
  const std::vector<DoubleDesign> got = solve_any(p);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].THO / kDeg, 45, 1e-9);
  EXPECT_NEAR(got[0].THS / kDeg, 35.2368, 1e-4);
}

// The subreflector edge nearest the beam from the lower MR edge, and the gap to that beam, from
// the traced points (geometry/raytrace.h builds them from the conics' definitions): the upper
// edge for To below 90°, the lower one above.
double traced_gap(const TracedGeometry& t) { return t.mr_lower.y - std::max(t.sr_lower.y, t.sr_upper.y); }

// To above 90°: the clearance is held at the lower subreflector edge, which is then the one
// nearer the beam, and the subreflector stands in front of the main reflector. Such designs come
// back from every set and trace, with the margin as the traced gap.
TEST(SolveAny, ToAbove90Degrees) {
  struct Case {
    double F, THO, THS, THE, h;  // degrees; h as a fraction of F
  };
  const Case cases[] = {{1, 100, 40, 32, 0.05}, {2, 95, 30, 24, 0.5}, {1, 120, 30, 28.5, 0.05}, {1, 140, 30, 15, 0.03}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "To " << c.THO << " THS " << c.THS);
    const DoubleDesign d = forward_design(c.F, c.THO * kDeg, c.THS * kDeg, c.THE * kDeg, c.h * c.F);
    ASSERT_TRUE(physical(d));
    const TracedGeometry t = trace_design(to_float(d));
    ASSERT_EQ(t.fault, TraceFault::kNone);
    EXPECT_GT(t.sr_lower.y, t.sr_upper.y);  // the lower edge is the one farther from the axis
    EXPECT_NEAR(traced_gap(t), c.h * c.F, kTraceLength * c.F);
    for (const auto& set : fixing_sets()) {
      EXPECT_LE(nearest(solve_any(prescribe(d, set)), d), 1e-9) << describe(d, set);
    }
  }
  // With no margin the lower edge lies on the main reflector: no design, though the same design
  // with a margin is one.
  const DoubleDesign touching = forward_design(1, 100 * kDeg, 40 * kDeg, 32 * kDeg, 0);
  EXPECT_EQ(physical_failures(touching), std::vector<Physical>{Physical::kSrInFront});
}

// The reproducers: Dm F Ds Lm of To 92.62° had its lower edge 0.045 beyond the main reflector
// with the clearance taken at the upper edge, and was called a design; Dm F To Lm with CLR 0.0477
// at To 97.8° was missed, and has a design at THS 34.6148° whose traced gap is that margin.
TEST(SolveAny, ToAbove90DegreesReproducers) {
  const Prescription beyond{
      {{{kDM, 4.4827703167084749}, {kF, 0.40806354960344465}, {kDS, 0.98875057367573105}, {kDISTM, 0.39089663274720621}}},
      0};
  EXPECT_TRUE(solve_any(beyond).empty());
  EXPECT_EQ(explain(beyond).first_failure, Physical::kSrInFront);
  const double margin = 0.047673827565529181;
  const Prescription missed{
      {{{kDM, 4.8450358303294987}, {kF, 1.4654699773043922}, {kTHO, 97.799808769476627 * kDeg}, {kDISTM, 0.15421183757904622}}},
      margin};
  const std::vector<DoubleDesign> got = solve_any(missed);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].THS / kDeg, 34.6148, 1e-4);
  const TracedGeometry t = trace_design(to_float(got[0]));
  ASSERT_EQ(t.fault, TraceFault::kNone);
  EXPECT_NEAR(traced_gap(t), margin, kTraceLength * got[0].F);
}

// Small To, not prescribed: T from the relation linear in it, and the root polished where P's
// rounding near its mirror root (the other sign of T) moves it (eliminate.cc, step 3).
TEST(SolveAny, SmallOffsetAngles) {
  for (const double THO : {0.5, 1.0, 3.0}) {
    SCOPED_TRACE(THO);
    const DoubleDesign d = forward_design(1, THO * kDeg, 0.6 * THO * kDeg, 0.3 * THO * kDeg);
    ASSERT_TRUE(physical(d));
    for (const auto& set : fixing_sets()) {
      EXPECT_LE(nearest(solve_any(prescribe(d, set)), d), 1e-9) << describe(d, set);
    }
  }
}

// Where Dm/Ds grows (complete/eliminate.h): with To prescribed, R2 fixes x through T − x, about
// Ds/Dm·(T + x), so a prescription typed to 15 digits fixes Ds only to about 1e-15·Dm/Ds, and the
// design comes back that well. It is found all the same: until Ds was compared with 1e-7·Dm too,
// the design was dropped from Dm/Ds near 1e8 (THS 1e-8 rad below To).
TEST(SolveAny, AccuracyAsDmOverDsGrows) {
  // A value as typed with 15 significant digits.
  const auto typed = [](double v) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::general, 15).ptr;
    double back = 0;
    std::from_chars(text.data(), end, back);
    return back;
  };
  for (const double gap : {1e-4, 1e-6, 1e-8, 1e-10}) {
    for (const double THO : {10.0, 45.0, 80.0}) {
      SCOPED_TRACE(testing::Message() << "gap " << gap << " To " << THO);
      const DoubleDesign d = forward_design(1, THO * kDeg, THO * kDeg - gap, 5 * kDeg);
      ASSERT_TRUE(physical(d));
      const double ratio = d.DM / d.DS;
      EXPECT_GT(ratio, 0.1 / gap);
      for (const auto& set : fixing_sets()) {
        Prescription p = prescribe(d, set);
        for (Prescribed& g : p.given) g.value = typed(g.value);
        const std::vector<DoubleDesign> got = solve_any(p);
        ASSERT_FALSE(got.empty()) << describe(d, set);
        double best = std::numeric_limits<double>::infinity();
        for (const DoubleDesign& s : got) best = std::min(best, std::fabs(s.DS - d.DS) / d.DS);
        EXPECT_LE(best, 1e-13 * ratio) << describe(d, set);
      }
    }
  }
}

// Lm near 0: the feed stands just in front of the main reflector.
TEST(SolveAny, FeedNearTheMainReflector) {
  // Dm F To Te fix C, so Lm follows; raising Te lowers C (cot Te falls) and Lm rises, so some Te
  // puts Lm at 0. Bisection on the forward model finds it; just above it Lm is small and positive.
  double lo = 1 * kDeg;
  double hi = 30 * kDeg;
  const auto lm = [](double te) { return forward_design(1, 45 * kDeg, 30 * kDeg, te).DISTM; };
  ASSERT_LT(lm(lo), 0);
  ASSERT_GT(lm(hi), 0);
  for (int k = 0; k < 100; ++k) (lm(0.5 * (lo + hi)) > 0 ? hi : lo) = 0.5 * (lo + hi);
  const DoubleDesign d = forward_design(1, 45 * kDeg, 30 * kDeg, hi + 1e-3);
  ASSERT_TRUE(physical(d));
  EXPECT_LT(d.DISTM, 1e-2);
  for (const auto& set : fixing_sets()) {
    EXPECT_LE(nearest(solve_any(prescribe(d, set)), d), 1e-9) << describe(d, set);
  }
}

TEST(SolveAny, SetsThatFixNoDesign) {
  struct Case {
    std::vector<Param> params;
    const char* why;
  };
  const Case cases[] = {
      {{kDM, kF, kTHO, kDS}, "Dm, F and To fix Ds (G1, G2): prescribe Te or Lm instead of one of them"},
      {{kDS, kTHO, kF, kDM}, "Dm, F and To fix Ds (G1, G2): prescribe Te or Lm instead of one of them"},
      {{kDM, kF, kTHO}, "four parameters are needed, 3 given"},
      {{kDM, kF, kTHO, kTHE, kDS}, "four parameters are needed, 5 given"},
      {{kDM, kF, kF, kTHE}, "F is given twice"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(fixes_design(c.params));
    EXPECT_EQ(why_not_fixed(c.params), c.why);
  }
  EXPECT_TRUE(fixes_design(std::vector<Param>{kTHE, kDISTM, kDS, kTHO}));
  EXPECT_EQ(why_not_fixed(std::vector<Param>{kTHE, kDISTM, kDS, kTHO}), "");
  // The margin changes nothing: Dm F To still fix THS by G1, and Ds by the generalised G2.
  const DoubleDesign d = forward_design(1, 45 * kDeg, 30 * kDeg, 15 * kDeg, 0.01);
  EXPECT_TRUE(solve_any(prescribe(d, {kDM, kF, kTHO, kDS})).empty());
}

// A prescription without a design: the first failure, and feasible ranges whose refined ends have
// designs just inside and none just outside.
TEST(SolveAny, FeasibleRanges) {
  // From a physical design, Te raised past THS: Dm F To Te fix THS by G1 alone, so no Te above it
  // gives a design, and Te's range ends at a Te below THS (where C, and Lm with it, allow).
  const DoubleDesign d = forward_design(1, 45 * kDeg, 30 * kDeg, 15 * kDeg);
  Prescription p{{{{kDM, d.DM}, {kF, d.F}, {kTHO, d.THO}, {kTHE, 35 * kDeg}}}, 0};
  ASSERT_TRUE(solve_any(p).empty());
  const NoDesign why = explain(p);
  ASSERT_TRUE(why.first_failure.has_value());
  EXPECT_EQ(*why.first_failure, Physical::kTeBelowThs);
  EXPECT_EQ(why.why, "Te < THS fails");
  ASSERT_EQ(why.feasible.size(), 4u);
  const FeasibleRange& te = why.feasible[3];
  EXPECT_EQ(te.param, kTHE);
  ASSERT_EQ(te.intervals.size(), 1u);
  EXPECT_LE(te.intervals[0].hi, 30 * kDeg);
  EXPECT_GT(te.intervals[0].hi, 15 * kDeg);  // the source design's Te is inside

  int ends = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    for (const Interval& r : why.feasible[i].intervals) {
      SCOPED_TRACE(testing::Message() << param_info(p.given[i].param).symbol << " " << r.lo << " .. " << r.hi);
      const auto has_design = [&](double v) {
        Prescription q = p;
        q.given[i].value = v;
        return !solve_any(q).empty();
      };
      EXPECT_FALSE(r.lo < p.given[i].value && p.given[i].value < r.hi);  // the value given has none
      if (!r.lo_bound) {
        EXPECT_TRUE(has_design(r.lo * (1 + 1e-9)));
        EXPECT_FALSE(has_design(r.lo * (1 - 1e-9)));
        ++ends;
      }
      if (!r.hi_bound) {
        EXPECT_TRUE(has_design(r.hi * (1 - 1e-9)));
        EXPECT_FALSE(has_design(r.hi * (1 + 1e-9)));
        ++ends;
      }
    }
  }
  EXPECT_GE(ends, 3);
}

// The ends of two ranges worked out another way. Dm 1, F 0.5, Ds 0.38, Te 20° has no design: the
// feed would stand behind the main reflector (Lm < 0).
//   - Without a margin, Ds/Dm = (T − x)/(T + x) (x = tan(THS/2), T = tan(To/2)) and G1 leave THS
//     independent of Te, so Te's range ends above at Te = THS. With T = k·x, k = (Dm + Ds)/(Dm − Ds),
//     G1 reads Dm·k²·x⁴ + 4·F·k²·x³ + 4·F·x − Dm = 0, one sign change and so one positive root,
//     found here by bisection.
//   - Te's lower end and Ds's upper end are where Lm reaches 0: the design solved from Dm F Te Lm
//     (another polynomial) with Lm just above 0 has that Ds, and the one from Dm F Ds Lm that Te.
TEST(SolveAny, FeasibleEndsFromTheGeometry) {
  const double Dm = 1, F = 0.5, Ds = 0.38, Te = 20 * kDeg;
  const Prescription p{{{{kDM, Dm}, {kF, F}, {kDS, Ds}, {kTHE, Te}}}, 0};
  ASSERT_TRUE(solve_any(p).empty());
  const NoDesign why = explain(p);
  EXPECT_EQ(why.first_failure, Physical::kLmPositive);
  ASSERT_EQ(why.feasible[2].intervals.size(), 1u);
  ASSERT_EQ(why.feasible[3].intervals.size(), 1u);
  const Interval ds = why.feasible[2].intervals[0];
  const Interval te = why.feasible[3].intervals[0];
  EXPECT_TRUE(ds.lo_bound);  // down to Ds = 0
  ASSERT_FALSE(ds.hi_bound);
  ASSERT_FALSE(te.lo_bound);
  ASSERT_FALSE(te.hi_bound);

  const double k = (Dm + Ds) / (Dm - Ds);
  const auto g1 = [&](double x) { return Dm * k * k * x * x * x * x + 4 * F * k * k * x * x * x + 4 * F * x - Dm; };
  double lo = 0, hi = 1;
  for (int i = 0; i < 200; ++i) (g1(0.5 * (lo + hi)) < 0 ? lo : hi) = 0.5 * (lo + hi);
  EXPECT_NEAR(te.hi, 2 * std::atan(lo), 1e-11);

  const std::vector<DoubleDesign> at_ds_end = solve_any({{{{kDM, Dm}, {kF, F}, {kTHE, Te}, {kDISTM, 1e-13}}}, 0});
  ASSERT_EQ(at_ds_end.size(), 1u);
  EXPECT_NEAR(ds.hi, at_ds_end[0].DS, 1e-11);
  const std::vector<DoubleDesign> at_te_end = solve_any({{{{kDM, Dm}, {kF, F}, {kDS, Ds}, {kDISTM, 1e-13}}}, 0});
  ASSERT_EQ(at_te_end.size(), 1u);
  EXPECT_NEAR(te.lo, at_te_end[0].THE, 1e-11);
}

TEST(SolveAny, ValuesOutsideTheirOwnRange) {
  const DoubleDesign d = forward_design(1, 45 * kDeg, 30 * kDeg, 15 * kDeg);
  Prescription p = prescribe(d, {kDM, kF, kTHO, kTHE});
  p.given[0].value = -1;
  EXPECT_TRUE(solve_any(p).empty());
  EXPECT_EQ(explain(p).first_failure, Physical::kDmPositive);
  p = prescribe(d, {kDM, kF, kTHO, kTHE});
  p.given[2].value = 190 * kDeg;
  EXPECT_EQ(explain(p).first_failure, Physical::kSumBelow180);
}

// A margin: the design solved from its four values traces with the subreflector edge h clear of
// the beam from the lower MR edge (the tracer's own measurement, within float rounding).
TEST(SolveAny, ClearanceMarginMeasuredByTheTracer) {
  for (const double h : {0.02, 0.05, -0.01}) {
    SCOPED_TRACE(h);
    const DoubleDesign source = forward_design(1, 50 * kDeg, 30 * kDeg, 12 * kDeg, h);
    for (const auto& set : fixing_sets()) {
      const std::vector<DoubleDesign> s = solve_any(prescribe(source, set));
      ASSERT_FALSE(s.empty()) << describe(source, set);
      for (const DoubleDesign& d : s) {
        const TracedGeometry t = trace_design(to_float(d));
        ASSERT_EQ(t.fault, TraceFault::kNone);
        EXPECT_NEAR(t.clearance, h, kTraceLength * d.F) << describe(source, set);
      }
    }
  }
}

// Without a margin, the dialogue's worked designs of the five options come back as the option's
// float solver gives them: to 1e-5 relative where its search converged to float rounding. The
// searches stop when a step is below 1e-5 rad (geometry/raytrace.h, kTraceSearched), which leaves
// options 2 and 4 some 1e-4 off, and option 5's third search stops further short (its THO is
// 45.08° for 45.00°; kTraceClearanceOption5).
TEST(SolveAny, TheOptionSolversDesigns) {
  struct Worked {
    int option;
    std::array<double, 4> typed;  // degrees for angles
    double tolerance;
  };
  const Worked worked[] = {
      {1, {1, 45, 0.2, 15}, 1e-5},
      {2, {1.5144, 1, 0.2, 15}, 1e-4},
      {3, {100, 60, 45, 15}, 1e-5},
      {4, {100, 45, 8.6519, 48.692}, 1e-4},
      {5, {10, 2.2228, 10, 1.1074}, 2e-3},
  };
  for (const Worked& w : worked) {
    SCOPED_TRACE(w.option);
    DesignGeometry g{};
    Prescription p;
    for (std::size_t k = 0; k < 4; ++k) {
      const ParamInfo& info = param_info(option_spec(w.option).prescribed[k]);
      const float typed = static_cast<float>(w.typed[k]);
      g.*info.field = info.angle ? typed * DTR : typed;
      p.given[k] = {info.param, static_cast<double>(g.*info.field)};
    }
    solve(g, w.option, [](std::string_view) {});
    const std::vector<DoubleDesign> s = solve_any(p);
    ASSERT_EQ(s.size(), 1u);
    const DoubleDesign f = to_double(g);
    const struct {
      const char* name;
      double got, want;
    } fields[] = {{"DM", s[0].DM, f.DM},   {"F", s[0].F, f.F},       {"THO", s[0].THO, f.THO},
                  {"DS", s[0].DS, f.DS},   {"THS", s[0].THS, f.THS}, {"THE", s[0].THE, f.THE},
                  {"ECC", s[0].ECC, f.ECC}, {"C", s[0].C, f.C},       {"DISTM", s[0].DISTM, f.DISTM},
                  {"THV", s[0].THV, f.THV}, {"A", s[0].A, f.A},       {"XCEN", s[0].XCEN, f.XCEN}};
    for (const auto& q : fields) EXPECT_NEAR(q.got, q.want, w.tolerance * std::fabs(q.want)) << q.name;
  }
}

}  // namespace
}  // namespace ombrelta

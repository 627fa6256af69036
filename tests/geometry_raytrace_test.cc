// A physical check of solved designs with the engine's ray tracer (geometry/raytrace.h): the
// antenna is rebuilt from its reported quantities in the plane of symmetry and the feed's central
// and edge rays are traced through it, from the feed to the subreflector, to the main reflector
// and out to the aperture plane. The tracer uses none of the relations the solvers use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "geometry/arith.h"
#include "geometry/raytrace.h"
#include "geometry/solvers.h"
#include "tests/geometry_test_support.h"

namespace ombrelta {
namespace {

using test_support::PauseLog;
using test_support::rad;
using test_support::Solver;

std::string describe(const DesignGeometry& g) {
  std::ostringstream s;
  s.precision(9);
  s << "DM=" << g.DM << " F=" << g.F << " THO=" << g.THO / DTR << " DS=" << g.DS << " A=" << g.A
    << " C=" << g.C << " THS=" << g.THS / DTR << " THE=" << g.THE / DTR << " ECC=" << g.ECC
    << " DISTM=" << g.DISTM << " THV=" << g.THV / DTR << " CLR=" << g.CLR << " XCEN=" << g.XCEN;
  return s.str();
}

// The tolerances and their reasons are the tracer's (geometry/raytrace.h).
void expect_traces(const DesignGeometry& g, int option) {
  SCOPED_TRACE(describe(g));
  const TracedGeometry t = trace_design(g);
  ASSERT_EQ(t.fault, TraceFault::kNone);
  const Departures& d = t.departures;
  EXPECT_LE(d.a_semi_axis, kTraceLength);
  EXPECT_LE(d.focus_image, kTraceConic);
  EXPECT_LE(d.collimation, kTraceConic);
  EXPECT_LE(d.path_length, kTraceConic);
  EXPECT_LE(d.sr_edge_angle, kTraceAngle);
  EXPECT_LE(d.chord, kTraceLength);
  EXPECT_LE(d.mr_edge, kTraceLength);
  EXPECT_LE(d.aperture, trace_aperture_tolerance(option));
  EXPECT_LE(d.centre, kTraceLength);
  EXPECT_LE(d.feed_distance, kTraceLength);
  EXPECT_LE(d.thv, kTraceAngle);
  EXPECT_LE(d.clearance_gap, kTraceLength);
  EXPECT_LE(d.clearance, trace_clearance_tolerance(option));
  EXPECT_GT(t.sr_margin, 0.0);
}

DesignGeometry solve(Solver solver, DesignGeometry g) {
  PauseLog log;
  solver(g, log.pause());
  g.CLR = cleara(g.F, g.C, g.THO, g.THS, g.ECC);
  g.XCEN = centero(g.F, g.THO, g.THS);
  return g;
}

struct Converged {
  int option;
  Solver solver;
  DesignGeometry prescribed;
};

DesignGeometry with(float DM, float F, float THO, float DS, float THE, float DISTM) {
  DesignGeometry g;
  g.DM = DM;
  g.F = F;
  g.THO = THO;
  g.DS = DS;
  g.THE = THE;
  g.DISTM = DISTM;
  return g;
}

TEST(RayTrace, WorkedDesignsOfEveryOption) {
  const Converged designs[] = {
      {1, ocageo1, with(0, 1.0f, rad(45.0f), 0.2f, rad(15.0f), 0)},
      {2, ocageo2, with(1.5144f, 1.0f, 0, 0.2f, rad(15.0f), 0)},
      {2, ocageo2, with(4.1079f, 1.5f, 0, 0.4f, rad(20.0f), 0)},
      {3, ocageo3, with(100.0f, 60.0f, rad(45.0f), 0, rad(15.0f), 0)},
      {4, ocageo4, with(100.0f, 0, rad(45.0f), 8.6519f, 0, 48.692f)},
      {5, ocageo5, with(10.0f, 0, 0, 2.2228f, rad(10.0f), 1.1074f)},
      {5, ocageo5, with(100.0f, 0, 0, 8.6519f, rad(15.0f), 48.692f)},
  };
  for (const Converged& c : designs) {
    SCOPED_TRACE(::testing::Message() << "option " << c.option);
    expect_traces(solve(c.solver, c.prescribed), c.option);
  }
}

// A grid of sensible antennas: focal length 1, offset angles 30° to 60°, feed angles 8° to 20°
// and subreflector diameters from 0.05 to 0.3 of the focal length, each below the largest
// diameter that just clears the beam at that offset angle. Option 1 solves each; options 2 to 5
// then get the four values they prescribe from that design, as a user would type them, and each
// of their designs is traced as well.
struct GridPoint {
  float THO, DS;
};
constexpr GridPoint kGrid[] = {
    {30, 0.05f}, {30, 0.1f}, {40, 0.1f}, {40, 0.2f}, {50, 0.1f},
    {50, 0.2f},  {50, 0.3f}, {60, 0.1f}, {60, 0.2f}, {60, 0.3f},
};
constexpr float kFeedAngles[] = {8, 12, 16, 20};

TEST(RayTrace, GridOfDesignsThroughEveryOption) {
  for (const GridPoint& p : kGrid) {
    for (const float THE : kFeedAngles) {
      SCOPED_TRACE(::testing::Message() << "THO " << p.THO << " DS " << p.DS << " THE " << THE);
      const DesignGeometry d1 = solve(ocageo1, with(0, 1.0f, rad(p.THO), p.DS, rad(THE), 0));
      expect_traces(d1, 1);
      const DesignGeometry again[] = {
          solve(ocageo2, with(d1.DM, d1.F, 0, d1.DS, d1.THE, 0)),
          solve(ocageo3, with(d1.DM, d1.F, d1.THO, 0, d1.THE, 0)),
          solve(ocageo4, with(d1.DM, 0, d1.THO, d1.DS, 0, d1.DISTM)),
          solve(ocageo5, with(d1.DM, 0, 0, d1.DS, d1.THE, d1.DISTM)),
      };
      for (int option = 2; option <= 5; ++option) {
        SCOPED_TRACE(::testing::Message() << "option " << option);
        const DesignGeometry& g = again[option - 2];
        expect_traces(g, option);
        // The same antenna found along another path. A design that traces well but is another
        // antenna (a search that settled on a different root) shows here: the half angles agree
        // to within the searches' accuracy, a few XACC (a few 1e-4°); 0.01° is allowed.
        EXPECT_NEAR(g.THS / DTR, d1.THS / DTR, 0.01);
      }
    }
  }
}

// Where the traced points lie, from the conics' own equations in the tracer's coordinates: the
// paraboloid y² = 4·F·(x + F) around F1 at the origin, the hyperbola branch 2·A nearer to F1 than
// to F2. Every ray's path is as long as 2·A + 2·F + the aperture plane's x: the hyperbola adds 2·A
// to the distance from F1, and on the paraboloid the distance from F1 plus the way still to go
// along +x is 2·F + x for every point.
TEST(RayTrace, PointsAndPathsInThePlaneOfSymmetry) {
  const DesignGeometry g = solve(ocageo1, with(0, 1.0f, rad(45.0f), 0.2f, rad(15.0f), 0));
  const TracedGeometry t = trace_design(g);
  ASSERT_EQ(t.fault, TraceFault::kNone);
  const double F = g.F, C = g.C, A = g.A, THO = g.THO, THS = g.THS;
  constexpr double kTight = 1e-12;
  EXPECT_EQ(t.F1.x, 0.0);
  EXPECT_EQ(t.F1.y, 0.0);
  EXPECT_EQ(t.mr_vertex.x, -F);
  EXPECT_EQ(t.mr_vertex.y, 0.0);
  EXPECT_EQ(t.mr_axis.x, -1.0);
  EXPECT_NEAR(t.sr_axis.x, -std::cos(THO), kTight);
  EXPECT_NEAR(t.sr_axis.y, std::sin(THO), kTight);
  EXPECT_NEAR(t.F2.x, -2.0 * C * std::cos(THO), kTight);
  EXPECT_NEAR(t.F2.y, 2.0 * C * std::sin(THO), kTight);
  EXPECT_NEAR(std::hypot(t.sr_vertex.x, t.sr_vertex.y), C - A, kTight);

  const auto on_paraboloid = [F](Vec2 p) { return p.y * p.y - 4.0 * F * (p.x + F); };
  const auto on_hyperbola = [&](Vec2 p) {
    return std::hypot(p.x - t.F2.x, p.y - t.F2.y) - std::hypot(p.x, p.y) - 2.0 * A;
  };
  for (const Vec2 p : {t.mr_lower, t.mr_upper}) EXPECT_NEAR(on_paraboloid(p), 0.0, kTight);
  for (const Vec2 p : {t.sr_lower, t.sr_upper}) EXPECT_NEAR(on_hyperbola(p), 0.0, kTight);
  // The lower edge ray meets the paraboloid 2·F·tan((THO − THS)/2) from the axis, the upper one
  // 2·F·tan((THO + THS)/2); the central ray meets the subreflector at its vertex.
  EXPECT_NEAR(t.mr_lower.y, 2.0 * F * std::tan((THO - THS) / 2.0), 1e-6);
  EXPECT_NEAR(t.mr_upper.y, 2.0 * F * std::tan((THO + THS) / 2.0), 1e-6);
  EXPECT_NEAR(t.rays[kCentralRay].path[1].x, t.sr_vertex.x, 1e-9);
  EXPECT_NEAR(t.rays[kCentralRay].path[1].y, t.sr_vertex.y, 1e-9);
  EXPECT_EQ(t.aperture_x, t.mr_upper.x);

  for (const TracedRay& ray : t.rays) {
    EXPECT_EQ(ray.points, 4);
    EXPECT_EQ(ray.path[0].x, t.F2.x);
    // On the plane: the way out along the ray, (aperture_x − x)/dx times dx, rounded twice.
    EXPECT_NEAR(ray.path[3].x, t.aperture_x, kTight);
    EXPECT_NEAR(ray.path[3].y, ray.path[2].y, kTight);  // out parallel to the axis
    EXPECT_NEAR(ray.length, 2.0 * A + 2.0 * F + t.aperture_x, kTight);
  }
  // The clearance as traced is the reported one: zero, but for the search.
  EXPECT_NEAR(t.clearance, g.CLR, 1e-6);
}

// A design whose numbers do not belong together shows as a departure well beyond its tolerance:
// one quantity of the worked design of option 1 moved by a hundredth.
TEST(RayTrace, DeparturesShowAQuantityThatDoesNotBelong) {
  const DesignGeometry sound = solve(ocageo1, with(0, 1.0f, rad(45.0f), 0.2f, rad(15.0f), 0));
  struct Case {
    float DesignGeometry::*field;
    double Departures::*departure;
    double tolerance;
  };
  const Case cases[] = {
      {&DesignGeometry::DM, &Departures::aperture, kTraceLength},
      {&DesignGeometry::DS, &Departures::chord, kTraceLength},
      {&DesignGeometry::ECC, &Departures::a_semi_axis, kTraceLength},
      {&DesignGeometry::XCEN, &Departures::centre, kTraceLength},
      {&DesignGeometry::DISTM, &Departures::feed_distance, kTraceLength},
      {&DesignGeometry::THV, &Departures::thv, kTraceAngle},
      {&DesignGeometry::THS, &Departures::sr_edge_angle, kTraceAngle},
  };
  for (const Case& c : cases) {
    DesignGeometry g = sound;
    g.*c.field *= 1.01f;
    SCOPED_TRACE(describe(g));
    const TracedGeometry t = trace_design(g);
    ASSERT_EQ(t.fault, TraceFault::kNone);
    EXPECT_GT(t.departures.*c.departure, 10.0 * c.tolerance);
  }
}

// Designs that cannot be traced say why, and keep what was reached.
TEST(RayTrace, FaultsOfDesignsThatAreNoAntenna) {
  const DesignGeometry sound = solve(ocageo1, with(0, 1.0f, rad(45.0f), 0.2f, rad(15.0f), 0));
  struct Case {
    const char* what;
    void (*change)(DesignGeometry&);
    TraceFault fault;
    int reached;  // points of the central ray
  };
  const Case cases[] = {
      {"C not a number", [](DesignGeometry& g) { g.C = std::numeric_limits<float>::quiet_NaN(); },
       TraceFault::kNotFinite, 0},
      {"F zero", [](DesignGeometry& g) { g.F = 0; }, TraceFault::kNoParaboloid, 0},
      {"A beyond C: an eccentricity below 1", [](DesignGeometry& g) { g.A = 2 * g.C; },
       TraceFault::kNoHyperbola, 0},
      {"A negative", [](DesignGeometry& g) { g.A = -g.A; }, TraceFault::kNoHyperbola, 0},
      // ECC 2.42: a ray from F2 meets the branch around F1 only within acos(1/ECC) = 65.6° of the
      // axis. The central ray still gets to the main reflector.
      {"THE 70 degrees", [](DesignGeometry& g) { g.THE = rad(70.0f); }, TraceFault::kMissesSubreflector,
       3},
      // The vertex 2 from F1 on the axis, where the paraboloid is 2·F/(1 + cos 45°) = 1.17 away.
      {"subreflector beyond the main reflector",
       [](DesignGeometry& g) {
         g.C = 3.0f;
         g.A = 1.0f;
       },
       TraceFault::kSubreflectorOutside, 2},
      // The axis along +x: the central ray leaves the subreflector into the paraboloid's opening
      // and would meet it only some 1e14 away, where no antenna is.
      {"offset angle 180 degrees", [](DesignGeometry& g) { g.THO = rad(180.0f); },
       TraceFault::kMissesMainReflector, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesignGeometry g = sound;
    c.change(g);
    const TracedGeometry t = trace_design(g);
    EXPECT_EQ(t.fault, c.fault);
    EXPECT_EQ(t.rays[kCentralRay].points, c.reached);
    EXPECT_TRUE(std::isnan(t.departures.chord));
    EXPECT_TRUE(std::isnan(t.rays[kCentralRay].length));
  }
}

}  // namespace
}  // namespace ombrelta

// A physical check of solved designs: the antenna is rebuilt from its reported quantities in the
// plane of symmetry and two rays are traced through it, from the feed to the subreflector, to the
// main reflector and out. Nothing here uses the relations the solvers use; the geometry is built
// from the definitions of the two conics alone, and every intersection is found by bisection.
//
// Coordinates (x, z): the paraboloid's focus F1 at the origin, its axis along z, the beam leaving
// towards +z. A direction seen from F1 at angle ψ from the axis, towards the main reflector, is
// d(ψ) = (sin ψ, −cos ψ).
//   - Main reflector: the points as far from F1 as from the directrix z = −2·F (vertex at −F).
//     Its edges are seen from F1 at THO − THS and THO + THS.
//   - Subreflector: the branch, around F1, of the hyperbola with foci F1 and F2 whose points are
//     2·A nearer to F1 than to F2. Its axis points from F1 along d(THO), the direction that
//     bisects the angle the main reflector subtends at F1; the feed F2 is the second focus, 2·C
//     from F1 on that axis, beyond the subreflector and DISTM short of the main reflector (past
//     it when DISTM is negative).
//   - The feed sees the subreflector edges at ±THE from the axis, looking back towards F1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/arith.h"
#include "geometry/rtflsp.h"
#include "geometry/solvers.h"
#include "tests/geometry_test_support.h"

namespace ombrelta {
namespace {

using test_support::PauseLog;
using test_support::rad;
using test_support::Solver;

struct Vec {
  double x, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.z - b.z}; }
Vec operator*(double s, Vec v) { return {s * v.x, s * v.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.z * b.z; }
double cross(Vec a, Vec b) { return a.x * b.z - a.z * b.x; }
double norm(Vec v) { return std::hypot(v.x, v.z); }
Vec unit(Vec v) { return (1.0 / norm(v)) * v; }
Vec rotate(Vec v, double angle) {
  return {v.x * std::cos(angle) - v.z * std::sin(angle),
          v.x * std::sin(angle) + v.z * std::cos(angle)};
}
// The angle from a to b, in (−π, π].
double angle_between(Vec a, Vec b) { return std::atan2(cross(a, b), dot(a, b)); }
// Mirror reflection of direction d at a surface with the given normal.
Vec reflect(Vec d, Vec normal) {
  const Vec n = unit(normal);
  return d - (2.0 * dot(d, n)) * n;
}
Vec seen_from_focus(double psi) { return {std::sin(psi), -std::cos(psi)}; }

// Where the ray from `origin` along `direction` first meets the surface f = 0, for an f that is
// negative at the origin and grows along the ray. The far end is doubled until f is positive,
// then the interval is halved to the last bit of a double.
Vec intersect(const std::function<double(Vec)>& f, Vec origin, Vec direction, double scale) {
  EXPECT_LT(f(origin), 0.0) << "ray does not start inside the surface";
  double lo = 0.0;
  double hi = scale;
  for (int k = 0; k < 60 && f(origin + hi * direction) <= 0.0; ++k) hi *= 2.0;
  EXPECT_GT(f(origin + hi * direction), 0.0) << "ray never meets the surface";
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    (f(origin + mid * direction) <= 0.0 ? lo : hi) = mid;
  }
  return origin + (0.5 * (lo + hi)) * direction;
}

// How far a traced design departs from what it reports. Lengths are relative to the design's
// size, angles in radians.
struct Departures {
  double a_semi_axis;    // A against C/ECC, relative
  double focus_image;    // angle between the ray leaving the SR and the line from F1
  double sr_edge_angle;  // SR hit points against THO ± THS seen from F1
  double chord;          // SR chord against DS, relative to DS
  double mr_edge;        // MR hit points against the MR edges seen at THO ± THS, relative to F
  double aperture;       // projected aperture against DM, relative to DM
  double centre;         // aperture centre against XCEN, relative to F
  double collimation;    // angle between the outgoing rays and the axis
  double feed_distance;  // F2 to the MR along the SR axis against DISTM, relative to F
  double thv;            // SR edge seen from the MR point on the SR axis, against THV
  double clearance_gap;  // lower beam edge minus upper SR edge, against CLR, relative to F
  double clearance;      // |CLR| relative to F
};

std::string describe(const DesignGeometry& g) {
  std::ostringstream s;
  s.precision(9);
  s << "DM=" << g.DM << " F=" << g.F << " THO=" << g.THO / DTR << " DS=" << g.DS << " A=" << g.A
    << " C=" << g.C << " THS=" << g.THS / DTR << " THE=" << g.THE / DTR << " ECC=" << g.ECC
    << " DISTM=" << g.DISTM << " THV=" << g.THV / DTR << " CLR=" << g.CLR << " XCEN=" << g.XCEN;
  return s.str();
}

Departures trace(const DesignGeometry& g) {
  const double F = g.F, C = g.C, A = g.A, THO = g.THO, THS = g.THS, THE = g.THE;
  const Vec F1{0.0, 0.0};
  const Vec axis = seen_from_focus(THO);  // the SR axis, from F1 towards F2
  const Vec F2 = (2.0 * C) * axis;

  // Negative inside (on the focus side), zero on the surface.
  const auto paraboloid = [F](Vec p) { return norm(p) - (p.z + 2.0 * F); };
  const auto paraboloid_normal = [](Vec p) { return unit(p) - Vec{0.0, 1.0}; };
  // Negative on the feed's side of the subreflector branch, zero on it.
  const auto hyperbola = [&](Vec p) { return norm(p - F2) - norm(p - F1) - 2.0 * A; };
  const auto hyperbola_normal = [&](Vec p) { return unit(p - F2) - unit(p - F1); };

  Departures d{};
  d.a_semi_axis = std::fabs(A - C / g.ECC) / (C / g.ECC);

  struct Edge {
    Vec sr, mr;
  };
  std::vector<Edge> edges;
  for (const double side : {-1.0, 1.0}) {
    // From the feed, THE off the line back to F1. Turning the ray one way at F2 moves its hit
    // point the other way as seen from F1, which looks along the axis from the other end.
    const Vec from_feed = rotate(-1.0 * axis, -side * THE);
    const Vec sr = intersect(hyperbola, F2, from_feed, C);
    const Vec towards_mr = reflect(from_feed, hyperbola_normal(sr));
    // A hyperbola images one focus into the other: the reflected ray continues the line F1→sr.
    d.focus_image = std::max(d.focus_image, std::fabs(angle_between(unit(sr - F1), towards_mr)));
    const double expected_psi = THO + side * THS;
    d.sr_edge_angle = std::max(
        d.sr_edge_angle, std::fabs(angle_between(seen_from_focus(expected_psi), unit(sr - F1))));
    const Vec mr = intersect(paraboloid, sr, towards_mr, F);
    const Vec outgoing = reflect(towards_mr, paraboloid_normal(mr));
    d.collimation = std::max(d.collimation, std::fabs(angle_between(Vec{0.0, 1.0}, outgoing)));
    // The MR edge itself: the paraboloid point seen from F1 at THO ± THS.
    const Vec edge = intersect(paraboloid, F1, seen_from_focus(expected_psi), F);
    d.mr_edge = std::max(d.mr_edge, norm(mr - edge) / F);
    edges.push_back(Edge{sr, mr});
  }
  const Edge& lower = edges[0];  // towards THO − THS
  const Edge& upper = edges[1];  // towards THO + THS

  d.chord = std::fabs(norm(upper.sr - lower.sr) - g.DS) / g.DS;
  d.aperture = std::fabs((upper.mr.x - lower.mr.x) - g.DM) / g.DM;
  d.centre = std::fabs(0.5 * (upper.mr.x + lower.mr.x) - g.XCEN) / F;

  // The MR point on the SR axis; the feed stands DISTM in front of it (behind it if negative).
  const Vec on_axis = intersect(paraboloid, F1, axis, F);
  d.feed_distance = std::fabs((norm(on_axis) - 2.0 * C) - g.DISTM) / F;
  for (const Edge* e : {&lower, &upper}) {
    const double seen = std::fabs(angle_between(F1 - on_axis, e->sr - on_axis));
    d.thv = std::max(d.thv, std::fabs(seen - g.THV));
  }

  // The beam leaves the lower MR edge parallel to the axis; the subreflector's edge nearest to it
  // is the one that feeds the upper MR edge.
  const double gap = lower.mr.x - upper.sr.x;
  d.clearance_gap = std::fabs(gap - g.CLR) / F;
  d.clearance = std::fabs(g.CLR) / F;
  return d;
}

// The tolerances.
//
// A design is a set of floats (relative rounding 6e-8 each). A quantity that an option computes
// in closed form comes out of at most a dozen stored roundings, passed through relations whose
// condition numbers stay below about 10 on these designs (eccentricities from 1.3 to 10, angles
// well away from 0° and 90°), and the main reflector's lever arm from F1 is at most about 3·F:
// some 1e-6. kLength and kAngle leave a factor of ten over that, and are still two orders of
// magnitude below what one wrong relation gives. The tracing itself runs in double, with
// bisection to the last bit: kConic is for the focal properties of exact conics.
constexpr double kLength = 1e-5;  // relative
constexpr double kAngle = 1e-5;   // radians
constexpr double kConic = 1e-12;
// The one relation an option meets through its root search holds only as closely as the search
// converged: the clearance of options 1, 2 and 4 (the subreflector diameter G2 is their
// residual) and the aperture of option 3 (G1). A search stops when the end just moved stepped
// less than XACC = 1e-5 rad; at the rate false position converges on these designs the root is
// then a few such steps further, and these quantities move by no more than a few F (or DM) per
// radian of THS. 20·XACC covers that.
constexpr double kSearched = 20.0 * 1e-5;
// Option 5's third search stops much further short of its zero (its worked design ends at THO
// 45.08° where the zero has 45.00°), and near the limit angle the offset angle moves many times
// faster than THS. Its clearance comes out at a few thousandths of F; 1e-2·F is allowed.
constexpr double kClearanceOption5 = 1e-2;

void expect_traces(const DesignGeometry& g, int option) {
  SCOPED_TRACE(describe(g));
  const Departures d = trace(g);
  EXPECT_LE(d.a_semi_axis, kLength);
  EXPECT_LE(d.focus_image, kConic);
  EXPECT_LE(d.collimation, kConic);
  EXPECT_LE(d.sr_edge_angle, kAngle);
  EXPECT_LE(d.chord, kLength);
  EXPECT_LE(d.mr_edge, kLength);
  EXPECT_LE(d.aperture, option == 3 ? kSearched : kLength);
  EXPECT_LE(d.centre, kLength);
  EXPECT_LE(d.feed_distance, kLength);
  EXPECT_LE(d.thv, kAngle);
  EXPECT_LE(d.clearance_gap, kLength);
  EXPECT_LE(d.clearance, option == 3 ? kLength : option == 5 ? kClearanceOption5 : kSearched);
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

}  // namespace
}  // namespace ombrelta

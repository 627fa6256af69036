// The reflectors' meshes (mesh/mesh.h) against the surfaces written from their definitions in
// the frame (tests/mesh_test_support.h): points on the quadrics, triangles within the tolerance,
// rims where the design puts them, a closed disc of consistently wound triangles, the plane of
// symmetry as the ray tracer finds it, and rays from the feed leaving parallel to the axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/raytrace.h"
#include "mesh/mesh.h"
#include "tests/mesh_test_support.h"

namespace ombrelta {
namespace {

using namespace mesh_test;

// Rounding of coordinates of the size of the antenna, with room for the few operations between.
constexpr double kRounding = 1e-12;

struct Meshed {
  DoubleDesign d;
  AntennaMesh a;
};

Meshed meshed(const Case& c, double fraction = kDefaultToleranceFraction) {
  const DoubleDesign d = design(c);
  return {d, mesh_antenna(d, fraction * d.DM)};
}

TEST(Mesh, EveryVertexOnItsQuadricAndWithinItsRim) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [d, a] = meshed(c);
    ASSERT_EQ(a.fault, MeshFault::kNone);
    const Antenna ant(d);
    for (const Vec3& p : a.main_reflector.vertices) {
      EXPECT_NEAR(ant.paraboloid_gap(p), 0, kRounding * d.F);
      EXPECT_LE(std::hypot(p.x, p.y), d.DM / 2 * (1 + kRounding));  // inside the rim cylinder
    }
    const Vec3 feed_axis = unit(ant.F1 - ant.F2);
    for (const Vec3& p : a.subreflector.vertices) {
      EXPECT_NEAR(ant.focal_residual(p), 0, kRounding * d.C);
      EXPECT_NEAR(ant.hyperboloid_gap(p), 0, kRounding * d.C);
      EXPECT_LE(angle(p - ant.F2, feed_axis), d.THE + kRounding);  // inside the feed's cone
    }
  }
}

// The centroid and the edges' mid-points of every triangle, each the farthest a triangle's point
// gets from the surface along a side or in the middle, stand off the surface by at most the
// tolerance, on the side of a chord of a convex graph (gap ≥ 0); and the worst of them comes near
// the tolerance: the mesh is not much finer than asked.
TEST(Mesh, EveryTriangleWithinTheTolerance) {
  for (const Case& c : kCases) {
    for (const double fraction : {1e-2, 1e-4, 1e-6}) {
      SCOPED_TRACE(std::string(c.name) + " tolerance " + std::to_string(fraction) + " DM");
      const auto [d, a] = meshed(c, fraction);
      ASSERT_EQ(a.fault, MeshFault::kNone);
      const double tol = fraction * d.DM;
      const Antenna ant(d);
      for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
        const Mesh& m = r == Reflector::kMain ? a.main_reflector : a.subreflector;
        const auto gap = [&](Vec3 p) {
          return r == Reflector::kMain ? ant.paraboloid_gap(p) : ant.hyperboloid_gap(p);
        };
        EXPECT_LE(m.error_bound, tol);
        double worst = 0;
        double lowest = 0;
        for (const auto& t : m.triangles) {
          const Vec3 p = m.vertices[t[0]], q = m.vertices[t[1]], s = m.vertices[t[2]];
          for (const Vec3 x : {(1.0 / 3) * (p + q + s), 0.5 * (p + q), 0.5 * (q + s), 0.5 * (s + p)}) {
            worst = std::max(worst, gap(x));
            lowest = std::min(lowest, gap(x));
          }
        }
        EXPECT_LE(worst, tol);
        if (m.rings > 1) {  // one ring is as coarse as a mesh gets
          EXPECT_GE(worst, tol / 4);
        }
        EXPECT_GE(lowest, -kRounding * d.F);
      }
    }
  }
}

// The main reflector's rim, seen along the axis, is the circle of diameter DM about the point
// XCEN from the paraboloid axis (the frame's origin; the axis runs through F1 along z), and from
// F1 the cone of half angle THS about the direction THO; the subreflector's rim is the feed's
// cone of half angle THE about the feed axis.
TEST(Mesh, RimsWhereTheDesignPutsThem) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [d, a] = meshed(c);
    ASSERT_EQ(a.fault, MeshFault::kNone);
    const Antenna ant(d);
    EXPECT_NEAR(a.frame.F1.x, 0, kRounding);
    EXPECT_NEAR(a.frame.F1.y, -d.XCEN, kRounding * d.F);  // the paraboloid axis, XCEN from the rim centre
    const Vec3 towards_mr{0, std::sin(d.THO), -std::cos(d.THO)};
    ASSERT_EQ(a.main_reflector.rim.size(), 6u * static_cast<unsigned>(a.main_reflector.rings));
    for (const std::uint32_t i : a.main_reflector.rim) {
      const Vec3 p = a.main_reflector.vertices[i];
      EXPECT_NEAR(std::hypot(p.x, p.y), d.DM / 2, kRounding * d.DM);
      EXPECT_NEAR(angle(p - ant.F1, towards_mr), d.THS, kRounding);
    }
    const Vec3 feed_axis = unit(ant.F1 - ant.F2);
    for (const std::uint32_t i : a.subreflector.rim) {
      EXPECT_NEAR(angle(a.subreflector.vertices[i] - ant.F2, feed_axis), d.THE, kRounding);
    }
  }
}

// Each mesh is a disc: 6·N² triangles on 1 + 3·N·(N + 1) vertices, no two of them at one point;
// every edge inside it shared by two triangles that run along it in opposite directions (one
// winding throughout), the 6·N edges of its rim by one; and no triangle thin, from one ring on.
TEST(Mesh, ADiscOfConsistentlyWoundTriangles) {
  for (const Case& c : kCases) {
    const DoubleDesign d = design(c);
    for (const int rings : {1, 2, 3, 40}) {
      SCOPED_TRACE(std::string(c.name) + " rings " + std::to_string(rings));
      const Mesh main = mesh_reflector(d, Reflector::kMain, rings);
      const Mesh sub = mesh_reflector(d, Reflector::kSub, rings);
      for (const Mesh* m : {&main, &sub}) {
        const std::size_t n = static_cast<std::size_t>(m->rings);
        EXPECT_EQ(m->triangles.size(), 6 * n * n);
        EXPECT_EQ(m->vertices.size(), 1 + 3 * n * (n + 1));
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
        double smallest_angle = 180;
        for (const auto& t : m->triangles) {
          for (int k = 0; k < 3; ++k) {
            const std::uint32_t from = t[static_cast<std::size_t>(k)], to = t[static_cast<std::size_t>((k + 1) % 3)];
            ++directed[{from, to}];
            const Vec3 e1 = m->vertices[to] - m->vertices[from];
            const Vec3 e2 = m->vertices[t[static_cast<std::size_t>((k + 2) % 3)]] - m->vertices[from];
            smallest_angle = std::min(smallest_angle, angle(e1, e2) * 180 / std::numbers::pi);
          }
        }
        std::size_t boundary = 0;
        for (const auto& [edge, count] : directed) {
          EXPECT_EQ(count, 1);  // an edge run twice the same way: two windings meet there
          if (!directed.contains({edge.second, edge.first})) {
            ++boundary;
            EXPECT_GE(std::min(edge.first, edge.second), m->rim.front()) << "an open edge off the rim";
          }
        }
        EXPECT_EQ(boundary, 6 * n);
        EXPECT_GT(smallest_angle, rings < 3 ? 15 : 20);
        std::vector<Vec3> sorted = m->vertices;
        std::sort(sorted.begin(), sorted.end(), [](Vec3 p, Vec3 q) {
          return std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z);
        });
        for (std::size_t i = 1; i < sorted.size(); ++i) {
          EXPECT_GT(norm(sorted[i] - sorted[i - 1]), 0) << "two vertices at one point";
        }
      }
    }
  }
}

// Each triangle's right-hand normal and its vertices' normals face the feed side: the main
// reflector's towards F2 (the feed, in front of its concave side), the subreflector's towards F2
// too (its convex side); the vertex normals are unit and along the quadrics' gradients.
TEST(Mesh, NormalsFaceTheFeedSide) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [d, a] = meshed(c, 1e-3);
    ASSERT_EQ(a.fault, MeshFault::kNone);
    const Antenna ant(d);
    for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
      const Mesh& m = r == Reflector::kMain ? a.main_reflector : a.subreflector;
      for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const Vec3 p = m.vertices[i];
        const Vec3 n = m.normals[i];
        EXPECT_NEAR(norm(n), 1, kRounding);
        const Vec3 gradient = r == Reflector::kMain ? ant.paraboloid_normal(p) : ant.hyperboloid_normal(p);
        EXPECT_LE(norm(cross(n, gradient)), kRounding);
        EXPECT_GT(dot(n, ant.F2 - p), 0);
      }
      for (const auto& t : m.triangles) {
        const Vec3 facet = cross(m.vertices[t[1]] - m.vertices[t[0]], m.vertices[t[2]] - m.vertices[t[0]]);
        for (const std::uint32_t i : t) EXPECT_GT(dot(facet, m.normals[i]), 0);
      }
    }
  }
}

// A ray from the feed point through a subreflector vertex, reflected there on the vertex's
// normal, meets the paraboloid (solved here as a quadratic) inside the main reflector's rim,
// on it when it left from the subreflector's rim, on the same side of the plane of symmetry, and
// leaves along the axis.
TEST(Mesh, FeedRaysLeaveAlongTheAxis) {
  std::mt19937 random(18);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [d, a] = meshed(c);
    ASSERT_EQ(a.fault, MeshFault::kNone);
    const Antenna ant(d);
    const Mesh& sr = a.subreflector;
    std::uniform_int_distribution<std::size_t> pick(0, sr.vertices.size() - 1);
    std::vector<std::size_t> chosen;
    for (int k = 0; k < 200; ++k) chosen.push_back(pick(random));
    for (const std::uint32_t i : sr.rim) chosen.push_back(i);
    for (const std::size_t i : chosen) {
      const Vec3 q = sr.vertices[i];
      const Vec3 towards_mr = reflect(unit(q - ant.F2), sr.normals[i]);
      // (q + s·u) on x² + (y + XCEN)² = 4·F·z: α·s² + β·s + γ = 0, the root in front.
      const double y = q.y + d.XCEN;
      const Vec3 u = towards_mr;
      const double alpha = u.x * u.x + u.y * u.y;
      const double beta = 2 * (q.x * u.x + y * u.y) - 4 * d.F * u.z;
      const double gamma = q.x * q.x + y * y - 4 * d.F * q.z;
      const double root = std::sqrt(beta * beta - 4 * alpha * gamma);
      // γ < 0 (the subreflector is inside the paraboloid), so the roots differ in sign; the
      // positive one, written without cancellation.
      const double s = beta > 0 ? -2 * gamma / (beta + root) : (root - beta) / (2 * alpha);
      ASSERT_GT(s, 0);
      const Vec3 p = q + s * u;
      const Vec3 beam = reflect(u, ant.paraboloid_normal(p));
      EXPECT_LE(angle(beam, Vec3{0, 0, 1}), 1e-12);
      EXPECT_GE(p.x * q.x, 0);
      const double from_centre = std::hypot(p.x, p.y);
      if (i >= sr.rim.front()) {
        EXPECT_NEAR(from_centre, d.DM / 2, 1e-12 * d.DM);
      } else {
        EXPECT_LT(from_centre, d.DM / 2);
      }
    }
  }
}

// The points in the plane of symmetry, for the float design, are those the ray tracer's sections
// find (geometry/raytrace.h): the main reflector's, taken evenly in the angle at F1 between the
// traced edges, to the tracer's length tolerance (its edges are traced through the
// subreflector); the subreflector's, evenly in the feed's angle between −THE and +THE as the
// mesh's rings are, to rounding.
TEST(Mesh, PlaneOfSymmetryAsTheTracerFindsIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DesignGeometry g = to_float(design(c));
    const DoubleDesign d = to_double(g);
    const AntennaMesh a = mesh_antenna(d, default_mesh_tolerance(d));
    ASSERT_EQ(a.fault, MeshFault::kNone);
    const TracedGeometry t = trace_design(g);
    ASSERT_EQ(t.fault, TraceFault::kNone);
    for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
      const Mesh& m = r == Reflector::kMain ? a.main_reflector : a.subreflector;
      ASSERT_EQ(m.section.size(), 2 * static_cast<std::size_t>(m.rings) + 1);
      const Sections s = trace_sections(g, t, static_cast<int>(m.section.size()));
      const std::vector<Vec2>& traced = r == Reflector::kMain ? s.main_reflector : s.subreflector;
      ASSERT_EQ(traced.size(), m.section.size());
      const double tol = r == Reflector::kMain ? kTraceLength * d.F : kRounding * d.F;
      for (std::size_t k = 0; k < traced.size(); ++k) {
        const Vec3 p = m.vertices[m.section[k]];
        EXPECT_EQ(p.x, 0);
        EXPECT_LE(norm(p - plane_to_frame(d, traced[k])), tol) << "point " << k;
      }
    }
  }
}

struct FaultCase {
  const char* name;
  double F;           // the worked design's, or another
  double A_factor;    // A replaced by C·cos THE·A_factor when nonzero
  double tolerance;   // as a fraction of DM
  MeshFault want;
};

TEST(Mesh, Faults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const FaultCase cases[] = {
      {"no paraboloid", -1, 0, 1e-4, MeshFault::kNotPhysical},
      {"feed misses", 1, 1.0, 1e-4, MeshFault::kFeedMissesBranch},  // C·cos THE = A exactly
      {"zero", 1, 0, 0, MeshFault::kBadTolerance},
      {"negative", 1, 0, -1e-4, MeshFault::kBadTolerance},
      {"not a number", 1, 0, nan, MeshFault::kBadTolerance},
      {"too fine", 1, 0, 1e-9, MeshFault::kTooFine},
      {"coarse", 1, 0, 1, MeshFault::kNone},  // one ring each
  };
  for (const FaultCase& f : cases) {
    SCOPED_TRACE(f.name);
    DoubleDesign d = forward_design(f.F, rad(45), rad(35.2368), rad(15));
    if (f.A_factor != 0) d.A = d.C * std::cos(d.THE) * f.A_factor;
    const AntennaMesh a = mesh_antenna(d, f.tolerance * std::fabs(d.DM));
    EXPECT_EQ(a.fault, f.want) << mesh_fault_text(a.fault);
    EXPECT_EQ(a.main_reflector.triangles.empty(), f.want != MeshFault::kNone);
  }
}

}  // namespace
}  // namespace ombrelta

// The meshes of every family (mesh/mesh.h's FamilyDesign overloads) against the surfaces written
// from their definitions in the frame: the paraboloid's graph, each conic's constant sum or
// difference of distances to its foci, the feed's cone about its tilted axis, and the rays from
// the subreflector's rim, reflected on the conic's own gradient, landing on the main reflector's
// circular rim of diameter DM. A classical Cassegrain meshed as a family design is meshed as today.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "complete/families.h"
#include "mesh/mesh.h"
#include "tests/mesh_test_support.h"

namespace ombrelta {
namespace {

using namespace mesh_test;

constexpr double kRounding = 1e-12;

struct FamilyCase {
  const char* name;
  Family family;
  double F, THO, THS, THE, h;  // degrees for the angles
};

// One design of each family, the worked compensated Cassegrain with a margin, and a compensated
// Gregorian whose feed is tilted far off the subreflector axis. The compensated Gregorian's margin stands beyond the lower edge's height,
// 2·F·tan(7.5°) = 0.263, so that its subreflector lies below the axis.
const std::vector<FamilyCase> kFamilyCases = {
    {"classical_cassegrain", Family::kClassicalCassegrain, 1, 45, 30, 12, 0},
    {"compensated_cassegrain", Family::kCompensatedCassegrain, 1, 45, 30, 12, 0},
    {"compensated_cassegrain_wide", Family::kCompensatedCassegrain, 0.9, 39.1522, 23.6573, 12, 0.02},
    {"classical_gregorian", Family::kClassicalGregorian, 1, 45, 30, 12, 0},
    {"compensated_gregorian", Family::kCompensatedGregorian, 1, 45, 30, 12, 0.3},
    // Its feed tilted 45° off the subreflector axis (α −31.8°, e 0.19): the ellipsoid's patch far
    // from its vertex, where the curvature bound grows.
    {"compensated_gregorian_tilted", Family::kCompensatedGregorian, 1, 30, 15, 12, 0.3},
};

FamilyDesign design_of(const FamilyCase& c) {
  return family_design(c.family, c.F, rad(c.THO), rad(c.THS), rad(c.THE), c.h);
}

// The antenna in the frame from the design's F, THO, THS (the rim's centre), C and ALPHA, and the
// conic by its foci.
struct Conics {
  FamilyDesign d;
  double xcen;
  Vec3 F1, F2, feed_axis;

  explicit Conics(const FamilyDesign& fd)
      : d(fd),
        xcen(fd.F * (std::tan((fd.THO - fd.THS) / 2) + std::tan((fd.THO + fd.THS) / 2))),
        F1{0, -xcen, fd.F},
        F2(F1 + (2 * fd.C) * Vec3{0, std::sin(fd.ALPHA), -std::cos(fd.ALPHA)}) {
    // The solver's feed axis in its plane (x along the axis, y the offset) into the frame.
    const Vec3 f = ombrelta::feed_axis(fd);
    feed_axis = Vec3{0, f.y, f.x};
  }
  bool ellipsoid() const { return is_gregorian(d.family); }
  double paraboloid_gap(Vec3 p) const {
    const double dy = p.y + xcen;
    return p.z - (p.x * p.x + dy * dy) / (4 * d.F);
  }
  Vec3 paraboloid_normal(Vec3 p) const { return unit(Vec3{-2 * p.x, -2 * (p.y + xcen), 4 * d.F}); }
  // |P − F2| − |P − F1| − 2·A on the hyperboloid, |P − F1| + |P − F2| − 2·A on the ellipsoid.
  double focal(Vec3 p) const {
    return ellipsoid() ? norm(p - F1) + norm(p - F2) - 2 * d.A : norm(p - F2) - norm(p - F1) - 2 * d.A;
  }
  Vec3 focal_gradient(Vec3 p) const {
    return ellipsoid() ? unit(p - F1) + unit(p - F2) : unit(p - F2) - unit(p - F1);
  }
  // The distance from the conic, to first order: the focal function over its gradient's length.
  double conic_gap(Vec3 p) const { return std::fabs(focal(p)) / norm(focal_gradient(p)); }
};

// Where the ray from q along u meets the paraboloid in front of q (q inside it).
Vec3 on_paraboloid(const Conics& k, Vec3 q, Vec3 u) {
  const double y = q.y + k.xcen;
  const double a = u.x * u.x + u.y * u.y;
  const double b = 2 * (q.x * u.x + y * u.y) - 4 * k.d.F * u.z;
  const double c = q.x * q.x + y * y - 4 * k.d.F * q.z;
  const double root = std::sqrt(b * b - 4 * a * c);
  const double s = b > 0 ? -2 * c / (b + root) : (root - b) / (2 * a);
  EXPECT_GT(s, 0);
  return q + s * u;
}

TEST(FamilyMesh, DesignsArePhysical) {
  for (const FamilyCase& c : kFamilyCases) {
    SCOPED_TRACE(c.name);
    const FamilyDesign d = design_of(c);
    EXPECT_TRUE(family_failures(d).empty());
    EXPECT_EQ(mesh_design_fault(d), MeshFault::kNone);
    EXPECT_EQ(d.BETA != 0, is_compensated(c.family));
  }
}

// Every vertex on its surface and within its rim: the main reflector's inside the rim cylinder,
// the subreflector's on the conic by its foci, inside the feed's cone about the tilted axis, and,
// on the ellipsoid, beyond F1 from F2.
TEST(FamilyMesh, EveryVertexOnItsConic) {
  for (const FamilyCase& c : kFamilyCases) {
    SCOPED_TRACE(c.name);
    const FamilyDesign d = design_of(c);
    const AntennaMesh a = mesh_antenna(d, default_mesh_tolerance(d));
    ASSERT_EQ(a.fault, MeshFault::kNone);
    const Conics k(d);
    EXPECT_LE(norm(a.frame.F1 - k.F1), kRounding);
    EXPECT_LE(norm(a.frame.F2 - k.F2), kRounding);
    EXPECT_LE(norm(a.frame.feed_axis - k.feed_axis), kRounding);
    for (const Vec3& p : a.main_reflector.vertices) {
      EXPECT_NEAR(k.paraboloid_gap(p), 0, kRounding * d.F);
      EXPECT_LE(std::hypot(p.x, p.y), d.DM / 2 * (1 + kRounding));
    }
    for (const Vec3& p : a.subreflector.vertices) {
      EXPECT_NEAR(k.focal(p), 0, kRounding * d.F);
      EXPECT_LE(angle(p - k.F2, k.feed_axis), d.THE + kRounding);
      if (k.ellipsoid()) {
        EXPECT_GT(dot(p - k.F1, k.F1 - k.F2), 0);
      }
    }
  }
}

// The rims: the main reflector's on the circle of diameter DM about the frame's axis; the
// subreflector's on the feed's cone of half angle THE about the tilted axis; and each rim ray,
// reflected on the conic's gradient (through F1 on the ellipsoid), meeting the paraboloid on the
// main reflector's rim and leaving along the beam, azimuth 0 at the upper edge and π at the lower.
TEST(FamilyMesh, RimRaysLandOnTheMainReflectorsRim) {
  for (const FamilyCase& c : kFamilyCases) {
    SCOPED_TRACE(c.name);
    const FamilyDesign d = design_of(c);
    const AntennaMesh a = mesh_antenna(d, default_mesh_tolerance(d));
    ASSERT_EQ(a.fault, MeshFault::kNone);
    const Conics k(d);
    for (const std::uint32_t i : a.main_reflector.rim) {
      const Vec3 p = a.main_reflector.vertices[i];
      EXPECT_NEAR(std::hypot(p.x, p.y), d.DM / 2, kRounding * d.DM);
    }
    const Mesh& sr = a.subreflector;
    for (std::size_t j = 0; j < sr.rim.size(); ++j) {
      const Vec3 q = sr.vertices[sr.rim[j]];
      EXPECT_NEAR(angle(q - k.F2, k.feed_axis), d.THE, kRounding);
      const Vec3 out = reflect(unit(q - k.F2), k.focal_gradient(q));
      if (k.ellipsoid()) {  // through F1
        EXPECT_LE(norm(cross(out, k.F1 - q)), 1e-12 * norm(k.F1 - q));
      }
      const Vec3 p = on_paraboloid(k, q, out);
      EXPECT_NEAR(std::hypot(p.x, p.y), d.DM / 2, 1e-11 * d.DM);
      EXPECT_LE(angle(reflect(out, k.paraboloid_normal(p)), Vec3{0, 0, 1}), 1e-12);
      EXPECT_GE(p.x * (j < sr.rim.size() / 2 ? 1 : -1), -1e-12) << "azimuth " << j << " fed across the plane";
      if (j == 0) {
        EXPECT_NEAR(p.y, d.DM / 2, 1e-11 * d.DM);
      }
      if (2 * j == sr.rim.size()) {
        EXPECT_NEAR(p.y, -d.DM / 2, 1e-11 * d.DM);
      }
    }
  }
}

// The main reflector's azimuth runs towards −x, the subreflector's feeding it runs towards +x on
// the Cassegrain; the test above checks that its first half (azimuths in (0, π)) feeds x ≥ 0. Here:
// one disc of consistently wound triangles, facing the feed side, vertex normals unit along the
// surfaces' gradients.
TEST(FamilyMesh, WindingAndNormalsFaceTheFeed) {
  for (const FamilyCase& c : kFamilyCases) {
    for (const int rings : {1, 3, 12}) {
      SCOPED_TRACE(std::string(c.name) + " rings " + std::to_string(rings));
      const FamilyDesign d = design_of(c);
      const Conics k(d);
      for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
        const Mesh m = mesh_reflector(d, r, rings);
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
        for (const auto& t : m.triangles) {
          for (int e = 0; e < 3; ++e) {
            ++directed[{t[static_cast<std::size_t>(e)], t[static_cast<std::size_t>((e + 1) % 3)]}];
          }
          const Vec3 facet = cross(m.vertices[t[1]] - m.vertices[t[0]], m.vertices[t[2]] - m.vertices[t[0]]);
          for (const std::uint32_t i : t) EXPECT_GT(dot(facet, m.normals[i]), 0);
        }
        std::size_t boundary = 0;
        for (const auto& [edge, count] : directed) {
          EXPECT_EQ(count, 1);
          if (!directed.contains({edge.second, edge.first})) ++boundary;
        }
        EXPECT_EQ(boundary, 6 * static_cast<std::size_t>(rings));
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
          const Vec3 p = m.vertices[i];
          const Vec3 n = m.normals[i];
          EXPECT_NEAR(norm(n), 1, kRounding);
          const Vec3 gradient = r == Reflector::kMain ? k.paraboloid_normal(p) : k.focal_gradient(p);
          EXPECT_LE(norm(cross(n, unit(gradient))), 1e-11);
          EXPECT_GT(dot(n, k.F2 - p), 0);
        }
      }
    }
  }
}

// Every triangle within the tolerance of its surface (the centroid and the mid-points of its
// sides, the farthest points of a triangle from a convex graph), and the worst near it: the
// ellipsoid's curvature bound neither too loose nor too tight.
TEST(FamilyMesh, EveryTriangleWithinTheTolerance) {
  for (const FamilyCase& c : kFamilyCases) {
    for (const double fraction : {1e-3, 1e-5}) {
      SCOPED_TRACE(std::string(c.name) + " tolerance " + std::to_string(fraction) + " DM");
      const FamilyDesign d = design_of(c);
      const double tol = fraction * d.DM;
      const AntennaMesh a = mesh_antenna(d, tol);
      ASSERT_EQ(a.fault, MeshFault::kNone);
      const Conics k(d);
      for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
        const Mesh& m = r == Reflector::kMain ? a.main_reflector : a.subreflector;
        EXPECT_LE(m.error_bound, tol);
        double worst = 0;
        for (const auto& t : m.triangles) {
          const Vec3 p = m.vertices[t[0]], q = m.vertices[t[1]], s = m.vertices[t[2]];
          for (const Vec3 x : {(1.0 / 3) * (p + q + s), 0.5 * (p + q), 0.5 * (q + s), 0.5 * (s + p)}) {
            const double gap = r == Reflector::kMain ? std::fabs(k.paraboloid_gap(x)) : k.conic_gap(x);
            worst = std::max(worst, gap);
          }
        }
        EXPECT_LE(worst, tol);
        // Not much finer than asked. The bound is on the gap along the conic's axis, which
        // exceeds the distance from the surface by the secant of its slope: a patch far from the
        // ellipsoid's vertex, as the strongly tilted feed's, is meshed up to twice as fine.
        const bool steep = r == Reflector::kSub && std::string(c.name) == "compensated_gregorian_tilted";
        if (m.rings > 1) {
          EXPECT_GE(worst, tol / (steep ? 10 : 5));
        }
      }
    }
  }
}

// A classical Cassegrain as a family design: the same frame, ring counts and vertices as the
// DoubleDesign path, to rounding; and the rings made as they are read are the stored mesh's.
TEST(FamilyMesh, ClassicalCassegrainAsToday) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DoubleDesign d = design(c);
    const FamilyDesign f = family_design(d);
    const MeshPlan today = plan_meshes(d, default_mesh_tolerance(d));
    const MeshPlan family = plan_meshes(f, default_mesh_tolerance(f));
    ASSERT_EQ(family.fault, MeshFault::kNone);
    EXPECT_EQ(family.main_rings, today.main_rings);
    EXPECT_EQ(family.sub_rings, today.sub_rings);
    for (const auto& [p, q] : {std::pair{family.frame.F1, today.frame.F1}, std::pair{family.frame.F2, today.frame.F2},
                               std::pair{family.frame.feed_axis, today.frame.feed_axis},
                               std::pair{family.frame.aperture_centre, today.frame.aperture_centre}}) {
      EXPECT_LE(norm(p - q), kRounding);
    }
    for (const Reflector r : {Reflector::kMain, Reflector::kSub}) {
      const Mesh mt = mesh_reflector(d, r, 6);
      const Mesh mf = mesh_reflector(f, r, 6);
      ASSERT_EQ(mf.vertices.size(), mt.vertices.size());
      for (std::size_t i = 0; i < mt.vertices.size(); ++i) {
        EXPECT_LE(norm(mf.vertices[i] - mt.vertices[i]), kRounding * d.F);
        EXPECT_LE(norm(mf.normals[i] - mt.normals[i]), kRounding);
      }
      const RingMaker maker(f, r, 6);
      std::vector<Vec3> points, normals;
      for (int i = 0; i <= 6; ++i) {
        maker.ring(i, points, normals);
        for (std::size_t j = 0; j < points.size(); ++j) {
          EXPECT_EQ(points[j].y, mf.vertices[ring_start(i) + j].y);
          EXPECT_EQ(normals[j].z, mf.normals[ring_start(i) + j].z);
        }
      }
    }
  }
}

TEST(FamilyMesh, Faults) {
  FamilyDesign d = design_of(kFamilyCases[1]);
  EXPECT_EQ(mesh_antenna(d, 0).fault, MeshFault::kBadTolerance);
  EXPECT_EQ(mesh_antenna(d, 1e-9 * d.DM).fault, MeshFault::kTooFine);
  d.F = -1;
  EXPECT_EQ(mesh_antenna(d, 1e-4).fault, MeshFault::kNotPhysical);
}

}  // namespace
}  // namespace ombrelta

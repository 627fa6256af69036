// The frame of 3-D output (mesh/frame.h): the worked design's points as its header gives them,
// the tracer's points carried into it, and the aperture plane through the main reflector's
// foremost rim point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/raytrace.h"
#include "mesh/mesh.h"
#include "tests/mesh_test_support.h"

namespace ombrelta {
namespace {

using namespace mesh_test;

void expect_near(Vec3 got, Vec3 want, double tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(Frame, WorkedDesign) {
  const Frame3d f = frame_3d(design(kCases[0]), "m");
  EXPECT_EQ(f.unit, "m");
  EXPECT_EQ(frame_3d(design(kCases[0])).unit, kUnnamedUnit);
  expect_near(f.F1, {0, -0.9280, 1}, 1e-4);
  expect_near(f.F2, {0, -0.5640, 0.6360}, 1e-4);
  expect_near(f.axis, {0, 0, 1}, 0);
  expect_near(f.feed_axis, {0, -std::sqrt(0.5), std::sqrt(0.5)}, 1e-15);
  expect_near(f.aperture_centre, {0, 0, 0.7100}, 1e-4);
}

// The tracer's F1, F2, vertices and edges, in its plane coordinates, land where the frame puts
// them; the feed axis runs from F2 through the subreflector's vertex; the aperture plane holds
// the rim's foremost point and no point of the main reflector lies beyond it.
TEST(Frame, TheTracersPointsAndTheAperturePlane) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DesignGeometry g = to_float(design(c));
    const DoubleDesign d = to_double(g);
    const Frame3d f = frame_3d(d);
    const TracedGeometry t = trace_design(g);
    ASSERT_EQ(t.fault, TraceFault::kNone);
    expect_near(plane_to_frame(d, t.F1), f.F1, 1e-12);
    expect_near(plane_to_frame(d, t.F2), f.F2, 1e-12);
    expect_near(plane_to_frame(d, t.mr_vertex), Vec3{0, f.F1.y, 0}, 1e-12);
    expect_near(unit(plane_to_frame(d, t.sr_vertex) - f.F2), f.feed_axis, 1e-12);
    // The edges' mid-point is the rim's centre, the frame's y = 0 (to the tracer's tolerance).
    EXPECT_NEAR(0.5 * (plane_to_frame(d, t.mr_lower).y + plane_to_frame(d, t.mr_upper).y), 0, kTraceLength * d.F);
    const AntennaMesh a = mesh_antenna(d, 1e-3 * d.DM);
    ASSERT_EQ(a.fault, MeshFault::kNone);
    double highest = -1;
    for (const Vec3& p : a.main_reflector.vertices) highest = std::max(highest, p.z);
    EXPECT_NEAR(f.aperture_centre.z, highest, 1e-12 * d.F);
    EXPECT_NEAR(plane_to_frame(d, t.mr_upper).z, f.aperture_centre.z, kTraceLength * d.F);
  }
}

}  // namespace
}  // namespace ombrelta

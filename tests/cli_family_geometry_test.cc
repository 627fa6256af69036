// A design of every family in its plane of symmetry (engine/family_plane.h), and its --points CSV
// and JSON geometry (engine/points.h): the main reflector's edges DM apart across the axis, the feed's
// edge rays landing on them, the subreflector on its conic by its foci, the Gregorian's rays
// crossing at F1, the margin measured where the family's closure puts it, and the JSON's points
// those of the design's own definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "cli/mesh_output.h"
#include "complete/families.h"
#include "engine/family_plane.h"
#include "engine/picture.h"
#include "engine/points.h"
#include "geometry/forward.h"
#include "mesh/mesh.h"
#include "tests/test_support.h"

namespace ombrelta {
namespace {

using engine::FamilyPlane;

constexpr double kDeg = std::numbers::pi / 180;

struct FamilyCase {
  const char* name;
  Family family;
  double F, THO, THS, THE, h;  // degrees for the angles
};

// One design of each family; the compensated Gregorian's margin beyond the lower edge's height
// 2·F·tan(7.5°) = 0.263, its subreflector below the axis.
const std::vector<FamilyCase> kCases = {
    {"classical_cassegrain", Family::kClassicalCassegrain, 1, 45, 30, 12, 0.05},
    {"compensated_cassegrain", Family::kCompensatedCassegrain, 0.9, 39.1522, 23.6573, 12, 0},
    {"classical_gregorian", Family::kClassicalGregorian, 1, 45, 30, 12, 0.1},
    {"compensated_gregorian", Family::kCompensatedGregorian, 1, 45, 30, 12, 0.3},
};

FamilyDesign design_of(const FamilyCase& c) {
  return family_design(c.family, c.F, c.THO * kDeg, c.THS * kDeg, c.THE * kDeg, c.h);
}

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// |P − F2| − |P − F1| − 2·A (hyperboloid) or |P − F1| + |P − F2| − 2·A (ellipsoid).
double focal(const FamilyDesign& d, Vec2 p, Vec2 F2) {
  const double r1 = std::hypot(p.x, p.y);
  const double r2 = distance(p, F2);
  return is_gregorian(d.family) ? r1 + r2 - 2 * d.A : r2 - r1 - 2 * d.A;
}

TEST(FamilyPlane, EdgesRaysAndTheMargin) {
  for (const FamilyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const FamilyDesign d = design_of(c);
    ASSERT_TRUE(family_failures(d).empty());
    const FamilyPlane p = engine::family_plane(d);
    ASSERT_TRUE(p.traced);
    // F2 = 2·C from F1 at ALPHA; on the far side of the axis in a compensated design.
    EXPECT_NEAR(distance(p.F2, p.F1), 2 * d.C, 1e-12);
    if (is_compensated(d.family)) {
      EXPECT_LT(p.F2.y, 0);
    }
    // The main reflector's edges DM apart across the axis, on the paraboloid (|P| = P.x + 2·F).
    EXPECT_NEAR(p.mr_upper.y - p.mr_lower.y, d.DM, 1e-12);
    for (const Vec2 e : {p.mr_lower, p.mr_upper}) EXPECT_NEAR(std::hypot(e.x, e.y), e.x + 2 * d.F, 1e-12);
    // Each edge ray: out from F2 at Te from the feed axis, through its subreflector edge (on the
    // conic), to its main reflector edge, then parallel to the axis.
    for (const int k : {kLowerRay, kUpperRay}) {
      const TracedRay& ray = p.rays[static_cast<std::size_t>(k)];
      ASSERT_EQ(ray.points, 4);
      const Vec2 out{ray.path[1].x - p.F2.x, ray.path[1].y - p.F2.y};
      const double cosine = (out.x * p.feed_axis.x + out.y * p.feed_axis.y) / std::hypot(out.x, out.y);
      EXPECT_NEAR(std::acos(cosine), d.THE, 1e-12);
      EXPECT_NEAR(focal(d, ray.path[1], p.F2), 0, 1e-12);
      EXPECT_LE(distance(ray.path[1], k == kLowerRay ? p.sr_lower : p.sr_upper), 1e-12);
      EXPECT_LE(distance(ray.path[2], k == kLowerRay ? p.mr_lower : p.mr_upper), 1e-11);
      EXPECT_EQ(ray.path[3].y, ray.path[2].y);
      if (is_gregorian(d.family)) {  // the reflected ray runs through F1
        const Vec2 a = ray.path[1], b = ray.path[2];
        EXPECT_LE(std::fabs(a.x * b.y - a.y * b.x) / distance(a, b), 1e-12);
      }
    }
    // The sections run from the lower edges to the upper ones, every point on its surface.
    EXPECT_LE(distance(p.subreflector.front(), p.sr_lower), 1e-12);
    EXPECT_LE(distance(p.subreflector.back(), p.sr_upper), 1e-12);
    for (const Vec2 q : p.subreflector) EXPECT_NEAR(focal(d, q, p.F2), 0, 1e-12);
    // The margin: the lower edge's ray less the point the closure measures, h in the design.
    EXPECT_NEAR(p.margin_to.y, p.mr_lower.y, 1e-12);
    EXPECT_NEAR(p.margin_to.y - p.margin_from.y, c.h, 1e-12);
    if (d.family == Family::kClassicalGregorian) {
      EXPECT_EQ(p.margin_from.x, p.F2.x);
    }
    // Lm runs from F2 along the subreflector axis away from F1 to the paraboloid.
    EXPECT_NEAR(distance(p.mr_on_axis, p.F2), d.DISTM, 1e-12);
    EXPECT_NEAR(distance(p.mr_on_axis, p.F1), distance(p.mr_on_axis, p.F2) + 2 * d.C, 1e-12);
  }
}

// The JSON geometry of a family design reads as JSON, its points those of the plane in double, the
// conic under its own name, the feed axis and the frame in three dimensions.
TEST(FamilyPlane, GeometryJson) {
  for (const FamilyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const FamilyDesign d = design_of(c);
    std::string out;
    engine::append_geometry_json(out, d, "m");
    const nlohmann::json j = nlohmann::json::parse(out);
    const std::string conic = is_gregorian(d.family) ? "ellipsoid" : "hyperboloid";
    ASSERT_TRUE(j.contains(conic));
    EXPECT_EQ(j[conic]["eccentricity"].get<double>(), d.ECC);
    EXPECT_TRUE(j["fault"].is_null());
    const Vec3 F2 = feed_point(d);
    EXPECT_EQ(j["F2"][0].get<double>(), F2.x);
    EXPECT_EQ(j["F2"][1].get<double>(), F2.y);
    const double fx = j["feed_axis"][0].get<double>(), fy = j["feed_axis"][1].get<double>();
    EXPECT_NEAR(std::atan2(-fy, fx), d.ALPHA + d.BETA, 1e-15);
    EXPECT_NEAR(j["axis_angle"].get<double>(), std::fabs(d.ALPHA) / kDeg, 1e-12);
    EXPECT_NEAR(j["main_reflector_edges"]["upper"][1].get<double>() - j["main_reflector_edges"]["lower"][1].get<double>(),
                d.DM, 1e-12);
    EXPECT_EQ(j["frame_3d"]["unit"], "m");
    // The 3-D frame's feed axis is the plane's, turned into it: (0, y, x).
    EXPECT_NEAR(j["frame_3d"]["feed_axis"][1].get<double>(), fy, 1e-15);
    EXPECT_NEAR(j["frame_3d"]["feed_axis"][2].get<double>(), fx, 1e-15);
  }
}

// A classical Cassegrain as a family design gives the classical geometry's points, to the float
// precision the classical JSON writes them in.
TEST(FamilyPlane, ClassicalCassegrainAsToday) {
  const DoubleDesign wide = forward_design(1, 45 * kDeg, 35.2368 * kDeg, 15 * kDeg);
  const DesignGeometry g = to_float(wide);
  const TracedGeometry t = trace_design(g);
  ASSERT_EQ(t.fault, TraceFault::kNone);
  const FamilyPlane p = engine::family_plane(family_design(to_double(g)));
  for (const auto& [mine, theirs] : {std::pair{p.F2, t.F2}, std::pair{p.sr_vertex, t.sr_vertex},
                                     std::pair{p.mr_lower, t.mr_lower}, std::pair{p.mr_upper, t.mr_upper},
                                     std::pair{p.sr_lower, t.sr_lower}, std::pair{p.sr_upper, t.sr_upper},
                                     std::pair{p.mr_on_axis, t.mr_on_axis}}) {
    EXPECT_LE(distance(mine, theirs), 1e-6);
  }
  EXPECT_NEAR(p.aperture_x, t.aperture_x, 1e-6);
}

TEST(FamilyPlane, PointsCsv) {
  engine::Request r;
  r.unit = "mm";
  const FamilyDesign d = design_of(kCases[3]);
  std::string note = "stale";
  const std::string csv = engine::section_points(r, d, note);
  EXPECT_TRUE(note.empty());
  EXPECT_TRUE(csv.starts_with("surface,point,x,y,length_unit\nmain_reflector,1,"));
  std::size_t rows = 0;
  std::size_t sub = 0;
  for (std::size_t at = csv.find('\n'); at + 1 < csv.size(); at = csv.find('\n', at + 1)) {
    ++rows;
    if (csv.compare(at + 1, 13, "subreflector,") == 0) ++sub;
  }
  EXPECT_EQ(rows, 2 * static_cast<std::size_t>(kSectionPoints));
  EXPECT_EQ(sub, static_cast<std::size_t>(kSectionPoints));
  EXPECT_TRUE(csv.ends_with(",mm\n"));
}


// A mark's centre on the page: the circle with `id="…"`.
std::pair<double, double> centre(const std::string& svg, const std::string& id) {
  const std::size_t at = svg.find("<circle id=\"" + id + "\"");
  if (at == std::string::npos) return {std::nan(""), std::nan("")};
  const auto value = [&](const std::string& name) {
    const std::size_t v = svg.find(" " + name + "=\"", at) + name.size() + 3;
    return std::stod(svg.substr(v));
  };
  return {value("cx"), value("cy")};
}

// The classical Cassegrain drawn as a family design puts every mark where the classical picture
// does, measured from F1 (the legends differ in length, so the drawing may sit lower on the page).
// And each family's picture names its family in the title and draws its feed axis and margin.
TEST(FamilyPlane, PicturesOfEveryFamily) {
  engine::Request r;
  r.unit = "m";
  r.params = {Param::kF, Param::kTHO, Param::kDS, Param::kTHE};
  engine::Design d;
  d.exact = forward_design(1, 45 * kDeg, 35.2368 * kDeg, 15 * kDeg);
  d.g = to_float(d.exact);
  d.solver = "complete";
  const std::string today = engine::design_picture(r, d);
  const std::string family = engine::design_picture(r, d, family_design(d.exact));
  ASSERT_FALSE(today.empty());
  ASSERT_FALSE(family.empty());
  const auto [x1, y1] = centre(today, "F1");
  const auto [u1, v1] = centre(family, "F1");
  for (const char* id : {"F2", "paraboloid-vertex", "mr-lower-edge", "mr-upper-edge", "sr-lower-edge", "sr-upper-edge"}) {
    const auto [x, y] = centre(today, id);
    const auto [u, v] = centre(family, id);
    EXPECT_NEAR(u - u1, x - x1, 0.02) << id;
    EXPECT_NEAR(v - v1, y - y1, 0.02) << id;
  }
  // A design that is not physical is drawn as far as it goes, its root cause said.
  FamilyDesign bad = design_of(kCases[1]);
  bad.F = -1;
  EXPECT_NE(engine::design_picture(r, d, bad).find("The design is not physical: it does not satisfy F &gt; 0."),
            std::string::npos);
  for (const FamilyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const FamilyDesign f = design_of(c);
    const std::string svg = engine::design_picture(r, d, f);
    EXPECT_EQ(svg.find("not physical"), std::string::npos);
    std::string title(family_name(f.family));
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
    EXPECT_NE(svg.find("<title>" + title + " antenna, F To Ds Te prescribed"), std::string::npos);
    EXPECT_NE(svg.find("id=\"feed-axis\""), std::string::npos);
    EXPECT_NE(svg.find(">h "), std::string::npos);
    // F2 below F1 on the page (y down) exactly when it lies below the paraboloid axis.
    EXPECT_EQ(centre(svg, "F2").second > centre(svg, "F1").second, feed_point(f).y < 0);
  }
}

// The mesh files of a family design (cli/mesh_output.h): both STL files of 84 + 50·6·N² bytes
// for the plan's ring counts, the OBJ's vertices in its two groups, and both rims in the CSV.
TEST(FamilyPlane, MeshFilesOfAFamilyDesign) {
  testing::ScratchDir dir;
  const FamilyDesign d = design_of(kCases[3]);
  const cli::MeshPaths paths{dir.file("dish.stl"), dir.file("dish.obj"), dir.file("rims.csv")};
  ASSERT_EQ(cli::write_mesh_files(paths, d, 1e-3 * d.DM, "m"), MeshFault::kNone);
  const MeshPlan plan = plan_meshes(d, 1e-3 * d.DM, "m");
  const auto stl_size = [](int n) { return 84 + 50 * 6 * static_cast<std::uintmax_t>(n) * static_cast<std::uintmax_t>(n); };
  EXPECT_EQ(std::filesystem::file_size(dir.file("dish-main_reflector.stl")), stl_size(plan.main_rings));
  EXPECT_EQ(std::filesystem::file_size(dir.file("dish-subreflector.stl")), stl_size(plan.sub_rings));
  const std::string obj = testing::read_file(dir.file("dish.obj"));
  EXPECT_NE(obj.find("g main_reflector\n"), std::string::npos);
  EXPECT_NE(obj.find("g subreflector\n"), std::string::npos);
  const std::string rims = testing::read_file(dir.file("rims.csv"));
  std::size_t rows = 0;
  for (const char c : rims) rows += c == '\n' ? 1 : 0;
  EXPECT_EQ(rows, 1 + 6 * static_cast<std::size_t>(plan.main_rings + plan.sub_rings));
  // A design the mesher refuses writes nothing.
  FamilyDesign bad = d;
  bad.F = -1;
  const cli::MeshPaths other{dir.file("bad.stl"), "", ""};
  EXPECT_EQ(cli::write_mesh_files(other, bad, 1e-3, "m"), MeshFault::kNotPhysical);
  EXPECT_FALSE(std::filesystem::exists(dir.file("bad-main_reflector.stl")));
}

}  // namespace
}  // namespace ombrelta

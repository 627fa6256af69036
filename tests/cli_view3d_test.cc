// The 3-D view (engine/view3d.h): a well-formed document that a renderer draws without a warning,
// its axes the documented viewing angles worked out by hand, and the marks where an orthographic
// projection along them puts the foci and the subreflector's rim, to the scale of its scale bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "complete/families.h"
#include "engine/view3d.h"
#include "mesh/mesh.h"
#include "tests/cli_picture_support.h"
#include "tests/cli_test_support.h"
#include "tests/mesh_test_support.h"

namespace ombrelta {
namespace {

using drawing::Px;

// The worked design: F 1, THO 45°, THS 35.2368°, THE 15°.
DoubleDesign worked() { return mesh_test::design(mesh_test::kCases[0]); }

// The element carrying `id="…"`, from its "<" to its ">".
std::string element(const std::string& svg, const std::string& id) {
  const std::size_t at = svg.find("id=\"" + id + "\"");
  if (at == std::string::npos) return {};
  const std::size_t start = svg.rfind('<', at);
  return svg.substr(start, svg.find('>', at) - start + 1);
}

double attribute(const std::string& e, const std::string& name) {
  const std::size_t at = e.find(" " + name + "=\"");
  EXPECT_NE(at, std::string::npos) << name << " in " << e;
  return at == std::string::npos ? std::numeric_limits<double>::quiet_NaN() : std::stod(e.substr(at + name.size() + 3));
}

std::vector<Px> polyline_points(const std::string& e) {
  const std::size_t at = e.find(" points=\"") + 9;
  std::istringstream in(e.substr(at, e.find('"', at) - at));
  std::vector<Px> pts;
  double x = 0;
  double y = 0;
  char comma = 0;
  while (in >> x >> comma >> y) pts.emplace_back(x, y);
  return pts;
}

Px centre_of(const std::string& svg, const std::string& id) {
  const std::string e = element(svg, id);
  return {attribute(e, "cx"), attribute(e, "cy")};
}

TEST(View3d, IsWellFormedAndRendersWithoutWarnings) {
  ASSERT_TRUE(testing::have_tool("xmllint")) << testing::missing_tool("xmllint", "libxml2-utils");
  ASSERT_TRUE(testing::have_tool("rsvg-convert")) << testing::missing_tool("rsvg-convert", "librsvg2-bin");
  testing::ScratchDir dir;
  const std::string svg = engine::view_3d_svg(worked(), "<m> & \"m\"", "3-D view & <title>");
  ASSERT_FALSE(svg.empty());
  testing::write_file(dir.file("view.svg"), svg);
  const testing::Run lint = testing::run_tool("xmllint", {"--noout", dir.file("view.svg")});
  EXPECT_EQ(lint.status, 0) << lint.err;
  EXPECT_EQ(lint.err, "");
  const auto [width, height] = testing::svg_size(svg);
  const testing::Image image = testing::render(svg, dir, "view");
  EXPECT_EQ(image.width, static_cast<int>(std::lround(width)));
  EXPECT_EQ(image.height, static_cast<int>(std::lround(height)));
  // Ink at F2 (a filled dot) and on the ring of F1 (an open one, 3.2 px across).
  const struct {
    const char* id;
    double dx;
  } marks[] = {{"F2", 0}, {"F1", 3}};
  for (const auto& m : marks) {
    const Px p = centre_of(svg, m.id);
    EXPECT_TRUE(image.ink(static_cast<int>(std::lround(p.first + m.dx)), static_cast<int>(std::lround(p.second)))) << m.id;
  }
}

TEST(View3d, NothingForADesignThatCannotBeMeshed) {
  EXPECT_EQ(engine::view_3d_svg(DoubleDesign{}, "m", "t"), "");
  EXPECT_FALSE(engine::view_3d_layout(DoubleDesign{}).has_value());
}

// The title of a solution of several, with the values as typed, is as long as titles get; it is
// set small enough that its box, every character 0.64 of the size wide (the widest digits of the
// common sans-serif fonts), ends within the page's margin of 20 px.
TEST(View3d, ALongTitleFitsThePage) {
  const std::string title = "Open Cassegrain antenna F 1 m, To 45\u00B0, Ds 0.33 m, Te 15\u00B0, solution 1, in three dimensions";
  const std::string svg = engine::view_3d_svg(worked(), "m", title);
  const std::size_t at = svg.find(">" + title + "</text>");
  ASSERT_NE(at, std::string::npos);
  const std::string e = svg.substr(svg.rfind("<text ", at), at - svg.rfind("<text ", at));
  const double characters = 89;
  EXPECT_LE(attribute(e, "x") + 0.64 * attribute(e, "font-size") * characters, testing::svg_size(svg).first - 20);
}

// The worked design at 1e155: sound, and meshed, but its squared lengths (1e310) overflow, so the
// view has no finite point to draw. The run says so, with status 5, and leaves nothing in the
// folder: no file, no temporary beside it.
TEST(View3d, ADesignThatCannotBeDrawnIsSaidSoAndWritesNothing) {
  testing::ScratchDir dir;
  const std::string file = dir.file("v.svg");
  const testing::Run run = testing::run_design({"F=1e155", "To=45", "Ds=2e154", "Te=15", "--svg", file, "--view", "3d"});
  EXPECT_EQ(run.status, 5);  // not drawn
  EXPECT_NE(run.err.find("ombrelta-design: --view 3d: the design cannot be drawn (a coordinate of its picture is not a "
                         "finite number): its --svg file is not written\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The axes from A = 50°, E = 12°, by hand: eye (−cos E·cos A, sin E, cos E·sin A), right
// (sin A, 0, cos A), up (sin E·cos A, cos E, −sin E·sin A), to seven digits.
TEST(View3d, AxesAreTheDocumentedViewingDirection) {
  const auto v = engine::view_3d_layout(worked());
  ASSERT_TRUE(v.has_value());
  const struct {
    const char* name;
    Vec3 got, want;
  } cases[] = {
      {"eye", v->eye, {-0.6287412, 0.2079117, 0.7493045}},
      {"right", v->right, {0.7660444, 0, 0.6427876}},
      {"up", v->up, {0.1336431, 0.9781476, -0.1592696}},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.got.x, c.want.x, 1e-7) << c.name;
    EXPECT_NEAR(c.got.y, c.want.y, 1e-7) << c.name;
    EXPECT_NEAR(c.got.z, c.want.z, 1e-7) << c.name;
  }
}

// F1 lies 2·C from F2 along the feed axis (0, −sin THO, cos THO); seen along the eye, the page
// carries F2→F1 to s·2·C·(cos THO·cos A) to the right and s·2·C·(sin THO·cos E + cos THO·sin E·sin A)
// downwards. Their ratio fixes the direction without the scale, and the distance then gives the
// scale s, which the scale bar of L = 0.2 (the largest 1, 2, 5 × 10^k within DM/4 = 0.379) must
// show as s·L pixels.
TEST(View3d, FociAndScaleBarWhereTheProjectionPutsThem) {
  const DoubleDesign d = worked();
  const std::string svg = engine::view_3d_svg(d, "m", "view");
  const Px f1 = centre_of(svg, "F1");
  const Px f2 = centre_of(svg, "F2");
  const double tho = std::numbers::pi / 4;
  const double a = 50 * std::numbers::pi / 180;
  const double e = 12 * std::numbers::pi / 180;
  const double right = 2 * d.C * std::cos(tho) * std::cos(a);
  const double down = 2 * d.C * (std::sin(tho) * std::cos(e) + std::cos(tho) * std::sin(e) * std::sin(a));
  const double dx = f1.first - f2.first;
  const double dy = f1.second - f2.second;
  ASSERT_GT(dx, 0);
  EXPECT_NEAR(dy / dx, down / right, 2e-3 * down / right);
  const double scale = std::hypot(dx, dy) / std::hypot(right, down);

  const std::string bar = element(svg, "scale-bar");
  EXPECT_NEAR(attribute(bar, "x2") - attribute(bar, "x1"), 0.2 * scale, 0.03);
  EXPECT_DOUBLE_EQ(attribute(bar, "y1"), attribute(bar, "y2"));
  EXPECT_NE(svg.find(element(svg, "scale-label") + "0.2 m</text>"), std::string::npos);
  const auto v = engine::view_3d_layout(d);
  ASSERT_TRUE(v.has_value());
  EXPECT_NEAR(v->scale, scale, 1e-3 * scale);
}

// The subreflector's rim in the plane of symmetry: the two rays from F2 at THE on either side of
// the feed axis, (C² − A²)/(C·cos THE − A) long (the hyperbola's polar form about its far focus).
// Its polyline starts at one of them (azimuth 0) and passes the other half way round.
TEST(View3d, SubreflectorRimWhereTheProjectionPutsIt) {
  const DoubleDesign d = worked();
  const std::string svg = engine::view_3d_svg(d, "", "view");
  const auto v = engine::view_3d_layout(d);
  ASSERT_TRUE(v.has_value());
  const std::vector<Px> rim = polyline_points(element(svg, "sub-rim"));
  ASSERT_EQ(rim.size(), 6u * engine::kViewRings + 1);  // closed
  const Frame3d frame = frame_3d(d);
  const double rho = (d.C * d.C - d.A * d.A) / (d.C * std::cos(d.THE) - d.A);
  std::vector<Px> want;
  for (const double side : {1.0, -1.0}) {
    // The feed axis (0, −sin THO, cos THO) turned by ±THE in the plane x = 0.
    const double t = d.THO + side * d.THE;
    const Vec3 p{0, frame.F2.y - rho * std::sin(t), frame.F2.z + rho * std::cos(t)};
    want.push_back(v->at(p));
  }
  const Px first = rim.front();
  const Px half = rim[rim.size() / 2];
  const bool upper_first = std::hypot(first.first - want[0].first, first.second - want[0].second) < 0.05;
  const Px other = upper_first ? want[1] : want[0];
  const Px same = upper_first ? want[0] : want[1];
  EXPECT_NEAR(first.first, same.first, 0.02);
  EXPECT_NEAR(first.second, same.second, 0.02);
  EXPECT_NEAR(half.first, other.first, 0.02);
  EXPECT_NEAR(half.second, other.second, 0.02);
}

// Painter's order: a facet drawn later may hide one drawn before, so each reflector's facets are
// drawn from the farthest to the nearest. Each polygon of a reflector's group is matched to the
// mesh triangle whose corners it shows (its page centroid, to the hundredth of a pixel the
// coordinates carry), and that triangle's depth is taken along the eye of the documented
// angles, worked by hand (the axes test above): (−cos E·cos A, sin E, cos E·sin A).
TEST(View3d, FacetsAreDrawnFarthestFirst) {
  const DoubleDesign d = worked();
  const std::string svg = engine::view_3d_svg(d, "m", "view");
  const auto v = engine::view_3d_layout(d);
  ASSERT_TRUE(v.has_value());
  const Vec3 eye{-0.6287412, 0.2079117, 0.7493045};
  for (const auto& [id, which] : {std::pair{"main-reflector", Reflector::kMain}, std::pair{"subreflector", Reflector::kSub}}) {
    SCOPED_TRACE(id);
    const Mesh m = mesh_reflector(d, which, engine::kViewRings);
    // Every triangle's page centroid and depth.
    std::vector<std::pair<Px, double>> triangles;
    for (const auto& t : m.triangles) {
      const Vec3 c = (1.0 / 3) * (m.vertices[t[0]] + m.vertices[t[1]] + m.vertices[t[2]]);
      const Px a = v->at(m.vertices[t[0]]);
      const Px b = v->at(m.vertices[t[1]]);
      const Px e = v->at(m.vertices[t[2]]);
      triangles.push_back({{(a.first + b.first + e.first) / 3, (a.second + b.second + e.second) / 3}, dot(c, eye)});
    }
    const std::size_t start = svg.find("<g id=\"" + std::string(id) + "\"");
    ASSERT_NE(start, std::string::npos);
    const std::string group = svg.substr(start, svg.find("</g>", start) - start);
    std::vector<double> depths;
    for (std::size_t at = group.find("<polygon "); at != std::string::npos; at = group.find("<polygon ", at + 1)) {
      const std::vector<Px> pts = polyline_points(group.substr(at, group.find('>', at) - at));
      ASSERT_EQ(pts.size(), 3u);
      const Px centroid{(pts[0].first + pts[1].first + pts[2].first) / 3, (pts[0].second + pts[1].second + pts[2].second) / 3};
      const auto nearest = std::min_element(triangles.begin(), triangles.end(), [&](const auto& x, const auto& y) {
        return std::hypot(x.first.first - centroid.first, x.first.second - centroid.second) <
               std::hypot(y.first.first - centroid.first, y.first.second - centroid.second);
      });
      ASSERT_LT(std::hypot(nearest->first.first - centroid.first, nearest->first.second - centroid.second), 0.01);
      depths.push_back(nearest->second);
    }
    ASSERT_EQ(depths.size(), m.triangles.size());  // every facet drawn, once
    for (std::size_t k = 1; k < depths.size(); ++k) EXPECT_LE(depths[k - 1], depths[k] + 1e-6) << "facet " << k;
  }
}

// The area of a polygon of the page (the shoelace formula), whatever its sense.
double area(const std::vector<Px>& p) {
  double twice = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Px& a = p[i];
    const Px& b = p[(i + 1) % p.size()];
    twice += a.first * b.second - b.first * a.second;
  }
  return std::fabs(twice) / 2;
}

// --horn D in the 3-D view: the disc of diameter D at F2 across the feed axis n = (0, −sin THO,
// cos THO). Seen along the eye, a circle of radius R shows as an ellipse of semi-axes s·R and
// s·R·|n·eye| about F2's point; n·eye = (−sin 45°·0.2079117 + cos 45°·0.7493045) = 0.38282 for
// the worked design. Over it in red, the part of the disc inside the beam x² + y² < (DM/2)²: a
// parallel projection scales every area of the disc's plane alike, so its share of the ellipse's
// area is the share of the disc's points inside the beam, counted here on a grid over the disc.
// The worked design's F2 stands 0.1932 inside the beam (0, −0.564, 0.636): a horn of 0.1 lies in
// it whole, one of 0.6 reaches out of it below.
TEST(View3d, TheHornIsTheDiscAtF2RedWhereItStandsInTheBeam) {
  const DoubleDesign d = worked();
  const Frame3d frame = frame_3d(d);
  const double tho = std::numbers::pi / 4;
  const Vec3 n{0, -std::sin(tho), std::cos(tho)};
  const Vec3 eye{-0.6287412, 0.2079117, 0.7493045};
  for (const double diameter : {0.1, 0.6}) {
    SCOPED_TRACE(diameter);
    const std::string svg = engine::view_3d_svg(d, "m", "view", diameter);
    const auto v = engine::view_3d_layout(d, diameter);
    ASSERT_TRUE(v.has_value());
    const Px f2 = centre_of(svg, "F2");
    const std::vector<Px> rim = polyline_points(element(svg, "horn"));
    ASSERT_GE(rim.size(), 48u);
    double far = 0;
    double near = 1e300;
    for (const Px& p : rim) {
      far = std::max(far, std::hypot(p.first - f2.first, p.second - f2.second));
      near = std::min(near, std::hypot(p.first - f2.first, p.second - f2.second));
    }
    const double r = v->scale * diameter / 2;
    EXPECT_NEAR(far, r, 0.01 * r + 0.02);
    EXPECT_NEAR(near, r * std::fabs(dot(n, eye)), 0.02 * r + 0.02);
    // The share of the disc in the beam, on a grid of the disc's plane (u = x, w = n × u).
    const Vec3 u{1, 0, 0};
    const Vec3 w = cross(n, u);
    int inside = 0;
    int all = 0;
    for (int i = -200; i <= 200; ++i) {
      for (int j = -200; j <= 200; ++j) {
        const double a = i / 200.0;
        const double b = j / 200.0;
        if (a * a + b * b > 1) continue;
        const Vec3 p = frame.F2 + (diameter / 2) * (a * u + b * w);
        ++all;
        if (p.x * p.x + p.y * p.y < d.DM * d.DM / 4) ++inside;
      }
    }
    const double share = static_cast<double>(inside) / all;
    EXPECT_EQ(share == 1, diameter == 0.1);
    const std::vector<Px> red = polyline_points(element(svg, "horn-blocking"));
    ASSERT_GE(red.size(), 3u);
    EXPECT_NEAR(area(red) / area(rim), share, 0.01);
    EXPECT_NE(element(svg, "horn-blocking").find(" fill=\"#d11f1f\""), std::string::npos);
  }
}

// Through the command: --horn reaches the view; a horn clear of the beam (the design held 0.2
// clear, F2 below the beam) has no red part; without --horn there is none.
TEST(View3d, TheCommandDrawsTheHornItIsGiven) {
  testing::ScratchDir dir;
  const std::vector<std::string> clear = {"F=1", "To=35", "Te=10", "Ds=0.1", "CLR=0.2", "--view", "3d", "--svg", dir.file("v.svg")};
  std::vector<std::string> with = clear;
  with.insert(with.end(), {"--horn", "0.1"});
  ASSERT_EQ(testing::run_design(with).status, 0);
  const std::string svg = testing::read_file(dir.file("v.svg"));
  EXPECT_NE(svg.find("<polygon id=\"horn\""), std::string::npos);
  EXPECT_EQ(svg.find("id=\"horn-blocking\""), std::string::npos);
  ASSERT_EQ(testing::run_design(clear).status, 0);
  EXPECT_EQ(testing::read_file(dir.file("v.svg")).find("id=\"horn"), std::string::npos);
}


// One design of each family (complete/families.h): F 1, To 45°, THS 30°, Te 12°, the compensated
// Gregorian's margin 0.3 beyond its lower edge's height 2·tan(7.5°) = 0.263.
std::vector<FamilyDesign> family_designs() {
  const double deg = std::numbers::pi / 180;
  std::vector<FamilyDesign> out;
  for (const Family f : kFamilies) {
    out.push_back(family_design(f, 1, 45 * deg, 30 * deg, 12 * deg, f == Family::kCompensatedGregorian ? 0.3 : 0));
  }
  return out;
}

// Every family's view: both rims, the foci where the projection puts the frame's, and the feed
// axis drawn from F2 along (0, −sin(α + β), cos(α + β)) as the projection carries it, its cone's
// edges ending on the subreflector's rim at azimuths 0 and π.
TEST(View3dFamilies, EveryFamilyDrawsItsTiltedFeed) {
  for (const FamilyDesign& d : family_designs()) {
    SCOPED_TRACE(std::string(family_name(d.family)));
    const std::string svg = engine::view_3d_svg(d, "m", std::string(family_name(d.family)), 0.05);
    ASSERT_FALSE(svg.empty());
    const auto v = engine::view_3d_layout(d, 0.05);
    ASSERT_TRUE(v.has_value());
    for (const char* id : {"main-rim", "sub-rim", "central-ray", "horn", "scale-bar"}) {
      EXPECT_FALSE(element(svg, id).empty()) << id;
    }
    const double deg = std::numbers::pi / 180;
    const Vec3 F1{0, -(std::tan(7.5 * deg) + std::tan(37.5 * deg)), 1};
    const Vec3 F2 = F1 + (2 * d.C) * Vec3{0, std::sin(d.ALPHA), -std::cos(d.ALPHA)};
    for (const auto& [id, p] : {std::pair{"F1", F1}, std::pair{"F2", F2}}) {
      const Px c = centre_of(svg, id);
      EXPECT_NEAR(c.first, v->at(p).first, 0.02) << id;
      EXPECT_NEAR(c.second, v->at(p).second, 0.02) << id;
    }
    const std::vector<Px> axis = polyline_points(element(svg, "feed-axis"));
    ASSERT_EQ(axis.size(), 2u);
    const Px from = v->at(F2);
    const Px towards = v->at(F2 + Vec3{0, -std::sin(d.ALPHA + d.BETA), std::cos(d.ALPHA + d.BETA)});
    const double want = std::atan2(towards.second - from.second, towards.first - from.first);
    EXPECT_NEAR(std::atan2(axis[1].second - axis[0].second, axis[1].first - axis[0].first), want, 1e-3);
    const std::vector<Px> cone = polyline_points(element(svg, "feed-cone"));
    const std::vector<Px> rim = polyline_points(element(svg, "sub-rim"));
    ASSERT_EQ(cone.size(), 3u);
    EXPECT_NEAR(cone[0].first, rim.front().first, 0.02);
    EXPECT_NEAR(cone[2].second, rim[rim.size() / 2].second, 0.02);
  }
}

// The central ray's point on the main reflector, read back from the page: in the plane x = 0 the
// projection is one to one, page x = x0 + s·cos A·z and page y = y0 − s·(cos E·y − sin E·sin A·z).
// It lies on the paraboloid z = (y + XCEN)²/(4·F), inside the rim, and the ray leaves it along z.
TEST(View3dFamilies, TheCentralRayMeetsTheMainReflectorInsideItsRim) {
  const double a = 50 * std::numbers::pi / 180;
  const double e = 12 * std::numbers::pi / 180;
  for (const FamilyDesign& d : family_designs()) {
    SCOPED_TRACE(std::string(family_name(d.family)));
    const std::string svg = engine::view_3d_svg(d, "m", "view");
    const auto v = engine::view_3d_layout(d);
    ASSERT_TRUE(v.has_value());
    const std::vector<Px> ray = polyline_points(element(svg, "central-ray"));
    ASSERT_EQ(ray.size(), 4u);
    const double z = (ray[2].first - v->x0) / (v->scale * std::cos(a));
    const double y = ((v->y0 - ray[2].second) / v->scale + std::sin(e) * std::sin(a) * z) / std::cos(e);
    const double xcen = std::tan(7.5 * std::numbers::pi / 180) + std::tan(37.5 * std::numbers::pi / 180);
    EXPECT_NEAR(z, (y + xcen) * (y + xcen) / 4, 2e-4);  // to the page's hundredth of a pixel
    EXPECT_LT(std::fabs(y), d.DM / 2);
    // Where the feed axis's ray lands, 2·F·ζ_p from the paraboloid axis: ζ_p = tan(α/2) in a
    // classical design (the ray along the conic's axis), b = t·(1 − k²)/(1 + t²·k²) in a
    // compensated one (the affine map's image of ζ_f = 0; geometry/family.h), t = tan(α/2),
    // k = (e + 1)/(e − 1). The main reflector cone's axis point, 2·tan(To/2), lies elsewhere there.
    const double t = std::tan(d.ALPHA / 2);
    const double k = (d.ECC + 1) / (d.ECC - 1);
    const double zeta = is_compensated(d.family) ? t * (1 - k * k) / (1 + t * t * k * k) : t;
    EXPECT_NEAR(y + xcen, 2 * zeta, 2e-4);
    // Out along the beam: the last leg keeps the point's y, its z grows.
    const double z_out = (ray[3].first - v->x0) / (v->scale * std::cos(a));
    const double y_out = ((v->y0 - ray[3].second) / v->scale + std::sin(e) * std::sin(a) * z_out) / std::cos(e);
    EXPECT_NEAR(y_out, y, 2e-4);
    EXPECT_GT(z_out, z);
  }
}

// A classical Cassegrain drawn as a family design is laid out as the classical view.
TEST(View3dFamilies, ClassicalCassegrainAsToday) {
  const DoubleDesign d = worked();
  const auto today = engine::view_3d_layout(d);
  const auto family = engine::view_3d_layout(family_design(d));
  ASSERT_TRUE(today && family);
  EXPECT_NEAR(family->scale, today->scale, 1e-9 * today->scale);
  EXPECT_NEAR(family->x0, today->x0, 1e-6);
  EXPECT_NEAR(family->y0, today->y0, 1e-6);
  EXPECT_EQ(engine::view_3d_svg(FamilyDesign{}, "m", "t"), "");
}

}  // namespace
}  // namespace ombrelta

// The geometry for other tools: --points writes both sections edge to edge, every point on its
// conic within float precision and its end points the edges that the JSON geometry gives and the
// picture draws; the JSON geometry has every item, from the conics' own definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli_picture_support.h"
#include "cli_test_support.h"
#include "engine/points.h"
#include "geometry/raytrace.h"

namespace ombrelta {
namespace {

using testing::ScratchDir;

// The worked design of each option.
const std::vector<testing::WorkedExample> kExamples = testing::one_example_per_option();

struct Point {
  std::string surface;
  int number = 0;
  double x = 0;
  double y = 0;
  std::string x_text;  // as written
  std::string y_text;
  std::string unit;    // the length_unit column
};

struct Points {
  int status = -1;
  std::string err;
  std::string header;
  std::vector<Point> points;
};

// The dialogue's solver: the points are measured against its float designs.
Points points(std::vector<std::string> args, const ScratchDir& dir) {
  args.insert(args.begin(), {"--solver", "dialogue"});
  const std::string file = dir.file("points.csv");
  args.insert(args.end(), {"--points", file});
  const testing::Run run = testing::run_design(args);
  Points p{run.status, run.err, "", {}};
  const std::vector<std::string> lines = testing::lines_of(testing::read_file(file));
  if (lines.empty()) return p;
  p.header = lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    Point pt;
    const std::string& l = lines[i];
    const std::size_t a = l.find(',');
    const std::size_t b = l.find(',', a + 1);
    const std::size_t c = l.find(',', b + 1);
    const std::size_t d = l.find(',', c + 1);
    pt.surface = l.substr(0, a);
    pt.number = std::stoi(l.substr(a + 1, b - a - 1));
    pt.x_text = l.substr(b + 1, c - b - 1);
    pt.y_text = l.substr(c + 1, d - c - 1);
    pt.unit = l.substr(d + 1);
    pt.x = std::stod(pt.x_text);
    pt.y = std::stod(pt.y_text);
    p.points.push_back(pt);
  }
  return p;
}

std::vector<Point> on(const Points& p, const std::string& surface) {
  std::vector<Point> out;
  for (const Point& pt : p.points) {
    if (pt.surface == surface) out.push_back(pt);
  }
  return out;
}

// The paraboloid with its focus at the origin and its vertex at (−F, 0): y² = 4·F·(x + F). The
// hyperbola's branch around F1 with its other focus F2: |P − F2| − |P − F1| = 2·A. Each residual
// is taken relative to the size of its terms, which float coordinates carry to about 1e-7.
double paraboloid_residual(double F, const Point& p) {
  return std::fabs(p.y * p.y - 4 * F * (p.x + F)) / (p.y * p.y + 4 * F * (std::fabs(p.x) + F));
}
double hyperbola_residual(const DesignGeometry& g, const Point& p) {
  const double C = g.C;
  const double THO = g.THO;
  const double to_f2 = std::hypot(p.x + 2 * C * std::cos(THO), p.y - 2 * C * std::sin(THO));
  const double to_f1 = std::hypot(p.x, p.y);
  return std::fabs(to_f2 - to_f1 - 2.0 * static_cast<double>(g.A)) / (to_f2 + to_f1);
}
constexpr double kFloat = 1e-6;

TEST(DesignPoints, EveryPointLiesOnItsConicFromEdgeToEdge) {
  for (const testing::WorkedExample& e : kExamples) {
    SCOPED_TRACE(::testing::PrintToString(testing::arguments(e)));
    ScratchDir dir;
    std::vector<std::string> args = testing::arguments(e);
    args.insert(args.end(), {"--unit", "m"});
    const Points p = points(args, dir);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.err.find("--points"), std::string::npos) << p.err;  // no note; the design's own warnings aside
    EXPECT_EQ(p.header, "surface,point,x,y,length_unit");
    for (const Point& pt : p.points) EXPECT_EQ(pt.unit, "m");
    const DesignGeometry g = testing::solve_typed(e).g;
    const std::vector<Point> mr = on(p, "main_reflector");
    const std::vector<Point> sr = on(p, "subreflector");
    ASSERT_EQ(mr.size(), static_cast<std::size_t>(kSectionPoints));
    ASSERT_EQ(sr.size(), static_cast<std::size_t>(kSectionPoints));
    EXPECT_EQ(p.points.size(), mr.size() + sr.size());  // no other surface
    for (std::size_t i = 0; i < mr.size(); ++i) {
      EXPECT_EQ(mr[i].number, static_cast<int>(i + 1));
      EXPECT_LE(paraboloid_residual(g.F, mr[i]), kFloat) << i;
      EXPECT_LE(hyperbola_residual(g, sr[i]), kFloat) << i;
    }
    // Edge to edge: the main reflector from the edge seen from F1 at THO − THS to the one at
    // THO + THS; the subreflector from the edge the feed sees at −THE to the one at +THE.
    const auto seen_from_f1 = [](const Point& pt) { return std::atan2(pt.y, -pt.x); };
    EXPECT_NEAR(seen_from_f1(mr.front()), static_cast<double>(g.THO) - static_cast<double>(g.THS), 1e-5);
    EXPECT_NEAR(seen_from_f1(mr.back()), static_cast<double>(g.THO) + static_cast<double>(g.THS), 1e-5);
    const double f2x = -2.0 * static_cast<double>(g.C) * std::cos(static_cast<double>(g.THO));
    const double f2y = 2.0 * static_cast<double>(g.C) * std::sin(static_cast<double>(g.THO));
    const auto seen_from_f2 = [&](const Point& pt) {
      return std::atan2(pt.y - f2y, pt.x - f2x) - std::atan2(-f2y, -f2x);  // from the direction F2 → F1
    };
    EXPECT_NEAR(seen_from_f2(sr.front()), -static_cast<double>(g.THE), 1e-6);
    EXPECT_NEAR(seen_from_f2(sr.back()), static_cast<double>(g.THE), 1e-6);
    // The aperture they span is DM.
    EXPECT_NEAR(mr.back().y - mr.front().y, g.DM, 1e-5 * static_cast<double>(g.DM));
  }
}

TEST(DesignPoints, TheEdgesAreTheJsonGeometrysAndThePictures) {
  for (const testing::WorkedExample& e : kExamples) {
    SCOPED_TRACE(::testing::PrintToString(testing::arguments(e)));
    ScratchDir dir;
    std::vector<std::string> args = testing::arguments(e);
    const std::string svg_file = dir.file("design.svg");
    args.insert(args.end(), {"--json", "--svg", svg_file});
    const Points p = points(args, dir);
    ASSERT_EQ(p.status, 0);
    const std::vector<Point> mr = on(p, "main_reflector");
    const std::vector<Point> sr = on(p, "subreflector");
    ASSERT_FALSE(mr.empty());
    ASSERT_FALSE(sr.empty());

    // The JSON's edges are the same floats.
    std::vector<std::string> json_args(args.begin(), args.end() - 2);
    json_args.insert(json_args.end(), {"--solver", "dialogue"});
    const testing::Run json = testing::run_design(json_args);
    const nlohmann::json geometry = testing::json_objects(json.out).at(0)["geometry"];
    const auto same = [](const nlohmann::json& point, const Point& pt) {
      return testing::same_float(testing::json_float(point[0]), std::stof(pt.x_text)) &&
             testing::same_float(testing::json_float(point[1]), std::stof(pt.y_text));
    };
    EXPECT_TRUE(same(geometry["main_reflector_edges"]["lower"], mr.front()));
    EXPECT_TRUE(same(geometry["main_reflector_edges"]["upper"], mr.back()));
    EXPECT_TRUE(same(geometry["subreflector_edges"]["lower"], sr.front()));
    EXPECT_TRUE(same(geometry["subreflector_edges"]["upper"], sr.back()));

    // The picture's edge marks are where these points are, read through F1's mark and the scale bar.
    const std::string svg = testing::read_file(svg_file);
    const double f1x = testing::svg_number(svg, "F1", "cx");
    const double f1y = testing::svg_number(svg, "F1", "cy");
    const double scale = (testing::svg_number(svg, "scale-bar", "x2") - testing::svg_number(svg, "scale-bar", "x1")) /
                         std::stod(testing::svg_text(svg, "scale-label"));
    const std::pair<std::string, Point> edges[] = {
        {"mr-lower-edge", mr.front()}, {"mr-upper-edge", mr.back()}, {"sr-lower-edge", sr.front()}, {"sr-upper-edge", sr.back()}};
    for (const auto& [id, pt] : edges) {
      EXPECT_NEAR(testing::svg_number(svg, id, "cx"), f1x + scale * pt.x, 0.25) << id;
      EXPECT_NEAR(testing::svg_number(svg, id, "cy"), f1y - scale * pt.y, 0.25) << id;
    }
  }
}

TEST(DesignPoints, TheJsonGeometryHasEveryItemInItsStatedFrame) {
  for (const testing::WorkedExample& e : kExamples) {
    SCOPED_TRACE(::testing::PrintToString(testing::arguments(e)));
    std::vector<std::string> args = testing::arguments(e);
    args.insert(args.end(), {"--json", "--solver", "dialogue"});
    const testing::Run run = testing::run_design(args);
    ASSERT_EQ(run.status, 0);
    const nlohmann::json o = testing::json_objects(run.out).at(0);
    const nlohmann::json& q = o["quantities"];
    const nlohmann::json& g = o["geometry"];
    EXPECT_EQ(g["frame"], std::string(engine::kFrame));
    EXPECT_TRUE(g["fault"].is_null());

    const DesignGeometry d = testing::solve_typed(e).g;
    const double C = d.C;
    const double A = d.A;
    const double THO = d.THO;
    const auto near = [](const nlohmann::json& point, double x, double y, double size) {
      EXPECT_NEAR(point[0].get<double>(), x, 1e-6 * size);
      EXPECT_NEAR(point[1].get<double>(), y, 1e-6 * size);
    };
    near(g["F1"], 0, 0, 1);
    near(g["F2"], -2 * C * std::cos(THO), 2 * C * std::sin(THO), C);
    near(g["paraboloid"]["vertex"], -static_cast<double>(d.F), 0, d.F);
    near(g["paraboloid"]["axis"], -1, 0, 1);
    near(g["hyperboloid"]["vertex"], -(C - A) * std::cos(THO), (C - A) * std::sin(THO), C);
    near(g["hyperboloid"]["axis"], -std::cos(THO), std::sin(THO), 1);
    EXPECT_EQ(g["axis_angle"], q["THO"]);
    EXPECT_EQ(g["paraboloid"]["focal_length"], q["F"]);
    EXPECT_EQ(g["hyperboloid"]["a"], q["A"]);
    EXPECT_EQ(g["hyperboloid"]["c"], q["C"]);
    EXPECT_EQ(g["hyperboloid"]["eccentricity"], q["ECC"]);
    for (const char* edges : {"main_reflector_edges", "subreflector_edges"}) {
      for (const char* end : {"lower", "upper"}) EXPECT_EQ(g[edges][end].size(), 2u) << edges << " " << end;
    }
  }
}

TEST(DesignPoints, ADesignThatCannotBeTracedGivesWhatExistsAndSaysWhatDoesNot) {
  struct Case {
    std::vector<std::string> args;
    std::size_t main_reflector;  // points
    std::string note;
  };
  const Case cases[] = {
      // No hyperboloid, but the paraboloid between THO ± THS.
      {{"Dm=1", "To=30", "Ds=0.49", "Lm=0.1"}, kSectionPoints,
       "ombrelta-design: --points: no points of the subreflector: with these a and c there is no hyperbola branch "
       "around F1 (it needs 0 < a < c); the main reflector's points run between THO - THS and THO + THS as the "
       "design gives them\n"},
      // Not a number: nothing at all.
      {{"Dm=1", "F=3", "Ds=0.1", "Te=10"}, 0,
       "ombrelta-design: --points: no points of the main reflector and the subreflector: F, C, A, THO, THS or THE "
       "is not a finite number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ScratchDir dir;
    const Points p = points(c.args, dir);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.header, "surface,point,x,y,length_unit");
    EXPECT_EQ(on(p, "main_reflector").size(), c.main_reflector);
    EXPECT_EQ(on(p, "subreflector").size(), 0u);
    EXPECT_TRUE(p.err.ends_with(c.note)) << p.err;

    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--json", "--solver", "dialogue"});
    const nlohmann::json g = testing::json_objects(testing::run_design(args).out).at(0)["geometry"];
    EXPECT_TRUE(g["fault"].is_string());
    EXPECT_TRUE(g["subreflector_edges"]["lower"].is_null());
    EXPECT_TRUE(g["main_reflector_edges"]["upper"].is_null());
    EXPECT_EQ(g["F1"], nlohmann::json({0, 0}));
  }
}

TEST(DesignPoints, TakeOneDesignAndAFileName) {
  struct Case {
    std::vector<std::string> args;
    std::string_view error;
  };
  const Case cases[] = {
      {{"F=1", "To=45", "Ds=0.2", "--sweep", "Te=10:20:5", "--points", "x.csv"},
       "ombrelta-design: --points writes the sections of one design: it takes no --sweep\n"},
      {{"F=1", "To=45", "Ds=0.2", "Te=15", "--points", ""}, "ombrelta-design: --points needs a file name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const testing::Run run = testing::run_design(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.error)) << run.err;
  }
}

}  // namespace
}  // namespace ombrelta

namespace ombrelta {
namespace {

// The complete solver's design in double: its JSON geometry gives back every quantity it
// fixes, recomputed from the points by the conics' own definitions, to 1e-12. F1 sees the main
// reflector's edges at THO ± THS; F2 stands 2·C from F1 along the subreflector's axis at THO and
// sees the subreflector's edges at ±THE about it; a subreflector point is 2·A nearer F1 than F2;
// a main reflector point is as far from F1 as from the directrix x = −2·F; the projected aperture
// spans the edges' y, centred at XCEN; the beam from the lower edge runs at its y, CLR from the
// subreflector's upper edge. Float points miss this by some 1e-8.
TEST(DesignPoints, TheJsonGeometryOfADesignInDoubleGivesBackItsQuantities) {
  const std::vector<std::vector<std::string>> cases = {
      {"F=1", "To=45", "Ds=0.2", "Te=15"},
      {"F=1", "To=45", "Ds=0.33", "Te=15"},  // two designs
      {"Dm=3", "F=1.8", "Te=10", "Lm=1.2", "CLR=0.05"},
      {"Dm=1.5144429639360506e6", "To=45", "Te=15", "Lm=0.6568021087539486e6"},  // the first at 1e6
  };
  for (std::vector<std::string> args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    args.emplace_back("--json");
    const testing::Run run = testing::run_design(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> objects = testing::json_objects(run.out);
    ASSERT_FALSE(objects.empty());
    for (const nlohmann::json& o : objects) {
      const nlohmann::json& q = o["quantities"];
      const nlohmann::json& g = o["geometry"];
      ASSERT_TRUE(g["fault"].is_null()) << g["fault"];
      const auto point = [&](const nlohmann::json& p) { return Vec2{p[0].get<double>(), p[1].get<double>()}; };
      const Vec2 f2 = point(g["F2"]);
      const Vec2 mr_lower = point(g["main_reflector_edges"]["lower"]);
      const Vec2 mr_upper = point(g["main_reflector_edges"]["upper"]);
      const Vec2 sr_lower = point(g["subreflector_edges"]["lower"]);
      const Vec2 sr_upper = point(g["subreflector_edges"]["upper"]);
      const double F = g["paraboloid"]["focal_length"].get<double>();
      constexpr double kDegree = 3.14159265358979323846 / 180;
      // The angle from the paraboloid axis at which F1 sees a point (the axis towards −x).
      const auto seen_from_f1 = [](Vec2 p) { return std::atan2(p.y, -p.x); };
      const auto distance = [](Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
      const double C = std::hypot(f2.x, f2.y) / 2;
      const double A = (distance(sr_upper, f2) - std::hypot(sr_upper.x, sr_upper.y)) / 2;
      const double to = seen_from_f1(f2) / kDegree;
      // The angle at F2 between the two subreflector edges is 2·THE.
      const Vec2 u{sr_lower.x - f2.x, sr_lower.y - f2.y};
      const Vec2 v{sr_upper.x - f2.x, sr_upper.y - f2.y};
      const double te = std::atan2(std::fabs(u.x * v.y - u.y * v.x), u.x * v.x + u.y * v.y) / 2 / kDegree;
      const double size = std::max(q["DM"].get<double>(), F);
      const auto relative = [](const nlohmann::json& want, double got, double scale) {
        EXPECT_NEAR(got, want.get<double>(), 1e-12 * scale) << want;
      };
      relative(q["F"], F, F);
      relative(q["DM"], mr_upper.y - mr_lower.y, size);
      relative(q["XCEN"], (mr_upper.y + mr_lower.y) / 2, size);
      relative(q["DS"], distance(sr_upper, sr_lower), q["DS"].get<double>());
      relative(q["C"], C, C);
      relative(q["A"], A, C);
      relative(q["ECC"], C / A, q["ECC"].get<double>());
      relative(q["THO"], to, 180);
      relative(q["THS"], (seen_from_f1(mr_upper) - seen_from_f1(mr_lower)) / 2 / kDegree, 180);
      relative(q["THE"], te, 180);
      relative(q["CLR"], mr_lower.y - sr_upper.y, size);
      // Both main reflector edges on the paraboloid, the lower subreflector edge on the hyperbola.
      for (const Vec2 p : {mr_lower, mr_upper}) EXPECT_NEAR(std::hypot(p.x, p.y), p.x + 2 * F, 1e-12 * size);
      EXPECT_NEAR(distance(sr_lower, f2) - std::hypot(sr_lower.x, sr_lower.y), 2 * A, 1e-12 * C);
      relative(q["THO"], g["axis_angle"].get<double>(), 180);
    }
  }
}

// The --points file of the complete solver's design in double: every point on its conic to
// rounding of a double, where float coordinates leave some 1e-8.
TEST(DesignPoints, ThePointsOfADesignInDoubleLieOnTheirConicsToRounding) {
  const ScratchDir dir;
  const std::string file = dir.file("exact.csv");
  const testing::Run run = testing::run_design({"F=1", "To=45", "Ds=0.2", "Te=15", "--json", "--points", file});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json q = testing::json_objects(run.out).at(0)["quantities"];
  const double F = q["F"].get<double>();
  const double C = q["C"].get<double>();
  const double A = q["A"].get<double>();
  const double THO = q["THO"].get<double>() * 3.14159265358979323846 / 180;
  const std::vector<std::string> lines = testing::lines_of(testing::read_file(file));
  ASSERT_GT(lines.size(), 100u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = testing::csv_cells(lines[i]);
    const double x = std::stod(cells.at(2));
    const double y = std::stod(cells.at(3));
    if (cells[0] == "main_reflector") {
      EXPECT_NEAR(std::hypot(x, y), x + 2 * F, 1e-13 * 4 * F) << lines[i];
    } else {
      const double to_f2 = std::hypot(x + 2 * C * std::cos(THO), y - 2 * C * std::sin(THO));
      EXPECT_NEAR(to_f2 - std::hypot(x, y), 2 * A, 1e-13 * 4 * C) << lines[i];
    }
  }
}

}  // namespace
}  // namespace ombrelta

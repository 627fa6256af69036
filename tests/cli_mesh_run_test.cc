// The reflectors in three dimensions through ombrelta-design: --stl, --obj and --rims written for
// a single design and for a sweep's chosen point, read back; the usage errors of these options and
// of the antenna figures' options; a design that cannot be meshed; the JSON's geometry.frame_3d
// against the design's own quantities; --view 3d.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace ombrelta {
namespace {

using testing::read_file;
using testing::run_design;
using testing::ScratchDir;

const std::vector<std::string> kWorked = {"F=1", "To=45", "Ds=0.2", "Te=15"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::size_t files_in(const ScratchDir& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++n;
  return n;
}

// A binary STL read as its format defines it: an 80-byte header, a 32-bit little-endian triangle
// count, 50 bytes a triangle. Returns the count, or -1 when the size does not match it.
std::int64_t stl_triangles(const std::string& bytes) {
  if (bytes.size() < 84) return -1;
  std::uint32_t n = 0;
  for (int k = 3; k >= 0; --k) n = n << 8 | static_cast<unsigned char>(bytes[80 + static_cast<std::size_t>(k)]);
  return bytes.size() == 84 + 50 * std::size_t{n} ? std::int64_t{n} : -1;
}

// The ring count N of a mesh of 6·N² triangles (mesh/mesh.h's pattern), or 0 when it is not one.
int rings_of(std::int64_t triangles) {
  const auto n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(triangles) / 6)));
  return std::int64_t{6} * n * n == triangles ? n : 0;
}

struct Obj {
  std::vector<std::string> groups;
  std::vector<std::int64_t> vertices;   // per group
  std::vector<std::int64_t> normals;    // per group
  std::vector<std::int64_t> faces;      // per group
};

Obj read_obj(const std::string& text) {
  Obj o;
  for (const std::string& line : testing::lines_of(text)) {
    if (line.starts_with("g ")) {
      o.groups.push_back(line.substr(2));
      o.vertices.push_back(0);
      o.normals.push_back(0);
      o.faces.push_back(0);
    } else if (o.groups.empty()) {
      continue;
    } else if (line.starts_with("v ")) {
      ++o.vertices.back();
    } else if (line.starts_with("vn ")) {
      ++o.normals.back();
    } else if (line.starts_with("f ")) {
      ++o.faces.back();
    }
  }
  return o;
}

// One design's files: the two STL, the OBJ and the rims, as the set the options name.
struct MeshSet {
  std::string main_stl;
  std::string sub_stl;
  std::string obj;
  std::string rims;
};

MeshSet read_set(const ScratchDir& dir, const std::string& suffix = "") {
  return {read_file(dir.file("dish" + suffix + "-main_reflector.stl")),
          read_file(dir.file("dish" + suffix + "-subreflector.stl")), read_file(dir.file("dish" + suffix + ".obj")),
          read_file(dir.file("rims" + suffix + ".csv"))};
}

std::vector<std::string> mesh_options(const ScratchDir& dir) {
  return {"--stl", dir.file("dish.stl"), "--obj", dir.file("dish.obj"), "--rims", dir.file("rims.csv")};
}

// Each file holds what its format says of the same two meshes: the STL's triangles, the OBJ's
// groups (1 + 3·N·(N + 1) vertices with as many normals, 6·N² faces) and the rims' 6·N points.
void expect_consistent(const MeshSet& s, const std::string& unit) {
  const std::int64_t main_triangles = stl_triangles(s.main_stl);
  const std::int64_t sub_triangles = stl_triangles(s.sub_stl);
  ASSERT_GT(main_triangles, 0);
  ASSERT_GT(sub_triangles, 0);
  EXPECT_TRUE(s.main_stl.starts_with("main_reflector"));
  EXPECT_TRUE(s.sub_stl.starts_with("subreflector"));
  const int n_main = rings_of(main_triangles);
  const int n_sub = rings_of(sub_triangles);
  ASSERT_GT(n_main, 0);
  ASSERT_GT(n_sub, 0);
  const Obj o = read_obj(s.obj);
  ASSERT_EQ(o.groups, (std::vector<std::string>{"main_reflector", "subreflector"}));
  const int rings[2] = {n_main, n_sub};
  for (std::size_t g = 0; g < 2; ++g) {
    const std::int64_t n = rings[g];
    EXPECT_EQ(o.vertices[g], 1 + 3 * n * (n + 1));
    EXPECT_EQ(o.normals[g], o.vertices[g]);
    EXPECT_EQ(o.faces[g], 6 * n * n);
  }
  const std::vector<std::string> rims = testing::lines_of(s.rims);
  ASSERT_FALSE(rims.empty());
  // Fixed column names whatever the unit, which ends every row (empty when none is named).
  EXPECT_EQ(rims[0], "reflector,point,x,y,z,length_unit");
  for (std::size_t k = 1; k < rims.size(); ++k) EXPECT_TRUE(rims[k].ends_with("," + unit)) << rims[k];
  EXPECT_EQ(rims.size(), std::size_t{1} + 6 * static_cast<std::size_t>(n_main + n_sub));
}

TEST(DesignMeshRun, ASingleDesignWritesTheWholeSet) {
  ScratchDir dir;
  const testing::Run run =
      testing::run_process(testing::design_binary(with(with(kWorked, {"--json", "--unit", "mm"}), mesh_options(dir))));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(files_in(dir), 4u);
  const MeshSet s = read_set(dir);
  expect_consistent(s, "mm");
  // The main reflector's rim seen along the axis: the circle of diameter Dm about the frame's
  // origin (the rim cylinder's axis), Dm the design's own.
  const nlohmann::json o = testing::json_objects(run.out).at(0);
  const double dm = o["quantities"]["DM"].get<double>();
  for (const std::string& line : testing::lines_of(s.rims)) {
    if (!line.starts_with("main_reflector,")) continue;
    const std::vector<std::string> cells = testing::csv_cells(line);
    const double x = std::stod(cells[2]);
    const double y = std::stod(cells[3]);
    EXPECT_NEAR(std::hypot(x, y), dm / 2, 1e-12) << line;
  }
}

// A sweep meshes the point --row chose: point 2 of To 40, 45, 50 is the design of To 45 itself,
// the same bytes in every file.
TEST(DesignMeshRun, ASweepMeshesThePointItsRowChooses) {
  ScratchDir swept;
  const testing::Run run = run_design(
      with({"F=1", "Ds=0.2", "Te=15", "--sweep", "To=40:50:5", "--row", "2", "--csv"}, mesh_options(swept)));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing::lines_of(run.out).size(), 4u);  // the header and the three rows, as without the files
  ScratchDir single;
  ASSERT_EQ(run_design(with(kWorked, mesh_options(single))).status, 0);
  const MeshSet a = read_set(swept);
  const MeshSet b = read_set(single);
  expect_consistent(a, "");
  EXPECT_EQ(a.main_stl, b.main_stl);
  EXPECT_EQ(a.sub_stl, b.sub_stl);
  EXPECT_EQ(a.obj, b.obj);
  EXPECT_EQ(a.rims, b.rims);
  EXPECT_EQ(files_in(swept), 4u);
}

// F 1, To 45°, Te 15° with Ds 0.32, 0.33, 0.34: one design, two, none, in rows 1, 2 and 3 (Ds
// 0.33's two solutions), 4 (no design). --row is the output's row: row 3 is point 2's solution
// 2, one set of files under the names given, the bytes of the single design's second set; row 4
// gives none to mesh and row 5 is beyond the output: status 5, no file.
TEST(DesignMeshRun, TheRowIsTheOutputsRowNotThePoint) {
  const std::vector<std::string> sweep = {"F=1", "To=45", "Te=15", "--sweep", "Ds=0.32:0.34:0.01", "--csv"};
  ScratchDir row;
  const testing::Run run = run_design(with(with(sweep, {"--row", "3"}), mesh_options(row)));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = testing::lines_of(run.out);
  ASSERT_EQ(lines.size(), 5u);
  const std::vector<std::string> header = testing::csv_cells(lines[0]);
  const std::vector<std::string> third = testing::csv_cells(lines[3]);
  const auto cell = [&](std::string_view name) {
    return third[static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin())];
  };
  EXPECT_EQ(cell("row"), "3");
  EXPECT_EQ(cell("point"), "2");
  EXPECT_EQ(cell("solution"), "2");
  EXPECT_EQ(files_in(row), 4u);
  ScratchDir single;
  ASSERT_EQ(run_design(with({"F=1", "To=45", "Ds=0.33", "Te=15"}, mesh_options(single))).status, 0);
  EXPECT_EQ(files_in(single), 8u);
  const MeshSet a = read_set(row);
  const MeshSet b = read_set(single, "-2");
  expect_consistent(a, "");
  EXPECT_EQ(a.obj, b.obj);
  EXPECT_EQ(a.main_stl, b.main_stl);
  EXPECT_EQ(a.rims, b.rims);
  EXPECT_NE(a.obj, read_set(single).obj);
  const struct {
    const char* row;
    const char* says;
  } kUnmeshed[] = {
      {"4", "ombrelta-design: --row 4: the row is a point with no design: no --stl, --obj or --rims file written\n"},
      {"5", "ombrelta-design: --row 5: the output has 4 rows: no --stl, --obj or --rims file written\n"},
  };
  for (const auto& c : kUnmeshed) {
    ScratchDir none;
    const testing::Run empty = run_design(with(with(sweep, {"--row", c.row}), mesh_options(none)));
    EXPECT_EQ(empty.status, 5);
    EXPECT_EQ(testing::lines_of(empty.out).size(), 5u);  // the header and the four rows all the same
    EXPECT_NE(empty.err.find(c.says), std::string::npos) << empty.err;
    EXPECT_EQ(files_in(none), 0u);
  }
}

// A finer tolerance gives more rings; the OBJ's comment names it.
TEST(DesignMeshRun, TheToleranceSetsTheMeshes) {
  ScratchDir coarse;
  ScratchDir fine;
  ASSERT_EQ(run_design(with(kWorked, {"--obj", coarse.file("dish.obj"), "--mesh-tolerance", "1e-3"})).status, 0);
  ASSERT_EQ(run_design(with(kWorked, {"--obj", fine.file("dish.obj"), "--mesh-tolerance", "1e-5"})).status, 0);
  const std::string a = read_file(coarse.file("dish.obj"));
  const std::string b = read_file(fine.file("dish.obj"));
  EXPECT_NE(a.find("\n# tolerance: 0.001 "), std::string::npos);
  EXPECT_NE(b.find("\n# tolerance: 1e-05 "), std::string::npos);
  // The triangles' bound falls as 1/N²: a hundredth of the tolerance asks about ten times the rings.
  const Obj oa = read_obj(a);
  const Obj ob = read_obj(b);
  ASSERT_EQ(oa.faces.size(), 2u);
  ASSERT_EQ(ob.faces.size(), 2u);
  for (std::size_t g = 0; g < 2; ++g) {
    const double ratio = std::sqrt(static_cast<double>(ob.faces[g]) / static_cast<double>(oa.faces[g]));
    EXPECT_GT(ratio, 7.0) << g;
    EXPECT_LT(ratio, 13.0) << g;
  }
}

struct RefusedCase {
  std::vector<std::string> arguments;  // after the worked design's values; FILE is a file of the scratch folder
  std::string message;                 // the first line of standard error after "ombrelta-design: "; a start of it
};

// Usage errors: status 2, nothing on standard output, no file made.
TEST(DesignMeshRun, UsageErrorsWriteNothing) {
  const std::vector<std::string> sweep = {"--sweep", "To=40:50:5"};
  const RefusedCase cases[] = {
      {with(sweep, {"--stl", "FILE"}),
       "--stl, --obj and --rims write the meshes of one design: with --sweep, choose its row with --row N"},
      {with(sweep, {"--obj", "FILE", "--row", "0"}), "\"--row 0\": the output's rows are numbered from 1, in decimal digits"},
      {with(sweep, {"--obj", "FILE", "--row", "2x"}), "\"--row 2x\": the output's rows are numbered from 1, in decimal digits"},
      {{"--obj", "FILE", "--row", "1"}, "\"--row 1\": --row chooses a row of a --sweep, and there is none"},
      {with(sweep, {"--row", "1"}),
       "\"--row 1\": --row chooses the design --stl, --obj and --rims mesh, or the pattern's: give one of them"},
      {{"--view", "3d"}, "--view 3d draws the --svg file: give --svg FILE"},
      {{"--view", "cube", "--svg", "FILE"}, "--view cube: the views are 3d and section (the default)"},
      {with(sweep, {"--view", "3d", "--svg", "FILE"}), "--view 3d draws one design: with --sweep, --svg plots the sweep"},
      {{"--obj", "FILE", "--rims", "FILE"}, "--obj and --rims name one file"},
      {{"--svg", "FILE", "--obj", "FILE"}, "--obj and --svg name one file"},
      {{"--obj", "FILE", "--mesh-tolerance", "0"}, "\"--mesh-tolerance 0\": a mesh tolerance is a length above 0"},
      {{"--obj", "FILE", "--mesh-tolerance", "-1e-3"},
       "\"--mesh-tolerance -1e-3\": a mesh tolerance is a length above 0"},
      {{"--obj", "FILE", "--mesh-tolerance", "x"}, "\"x\" in \"--mesh-tolerance x\" is not a number"},
      {{"--stl", ""}, "--stl needs a file name"},
      // The antenna figures' options, read from text so that a negative value is a value.
      {{"--feed-taper", "10"}, "--feed-taper 10"},
      {{"--feed-taper", "-10", "--feed-q", "2"}, "--feed-taper"},
      {{"--frequency", "12"}, "--frequency"},
      {{"--frequency", "12", "--unit", "furlong"}, "--frequency"},
      {{"--frequency", "12", "--unit", "mm", "--wavelength", "25"}, "--frequency"},
      {{"--horn", "-0.1"}, "--horn -0.1"},
      {{"--feed-q", "0"}, "--feed-q 0"},
      {{"--wavelength", "nan"}, "--wavelength nan"},
  };
  for (const RefusedCase& c : cases) {
    ScratchDir dir;
    std::vector<std::string> args = with(kWorked, c.arguments);
    for (std::string& a : args) {
      if (a == "FILE") a = dir.file("out.x");
    }
    SCOPED_TRACE(::testing::PrintToString(args));
    const testing::Run run = run_design(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("ombrelta-design: " + c.message)) << run.err;
    EXPECT_EQ(files_in(dir), 0u);
  }
}

// The figures' options through the built command: a negative taper is taken as the value it is.
TEST(DesignMeshRun, TheFiguresOptionsAreTakenFromTheBuiltCommand) {
  const std::vector<std::vector<std::string>> accepted = {
      {"--feed-taper", "-10"},
      {"--feed-taper=-10"},
      {"--feed-q", "2.5"},
      {"--frequency", "12", "--unit", "mm"},
      {"--wavelength", "0.025"},
      {"--horn", "0.05"},
  };
  for (const std::vector<std::string>& extra : accepted) {
    SCOPED_TRACE(::testing::PrintToString(extra));
    const testing::Run run = testing::run_process(testing::design_binary(with(with(kWorked, {"--json"}), extra)));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing::json_objects(run.out).size(), 1u);
  }
  const testing::Run refused = testing::run_process(testing::design_binary(with(kWorked, {"--feed-taper", "10"})));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
}

// A design that cannot be meshed, and a tolerance too fine to mesh: the design is written, no file
// of the set is, status 5 with the reason. A name that cannot be written stops the run before
// anything is computed, status 3.
TEST(DesignMeshRun, WhatCannotBeMeshedOrWritten) {
  struct Case {
    std::vector<std::string> design;
    std::vector<std::string> extra;
    std::string reason;
  };
  const Case cases[] = {
      // F 800, To 30, Ds 150, Te 17 closes with THS below Te and A negative: no antenna.
      {{"--solver", "dialogue", "F=800", "To=30", "Ds=150", "Te=17"}, {}, "cannot be meshed ("},
      // 1e-9 of a dish of 1.5: some twenty thousand rings, beyond the mesher's 1024.
      {kWorked, {"--mesh-tolerance", "1e-9"}, "cannot be meshed ("},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    SCOPED_TRACE(::testing::PrintToString(c.design));
    const testing::Run run = run_design(with(with(with(c.design, {"--csv"}), c.extra), mesh_options(dir)));
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(testing::lines_of(run.out).size(), 2u);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(files_in(dir), 0u);
  }
  ScratchDir dir;
  const testing::Run unwritable = run_design(with(kWorked, {"--obj", dir.file("no/such/folder/dish.obj")}));
  EXPECT_EQ(unwritable.status, 3);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_NE(unwritable.err.find("dish.obj"), std::string::npos) << unwritable.err;
  EXPECT_EQ(files_in(dir), 0u);
}

// geometry.frame_3d: in the frame z along the beam, y towards the offset, origin on the rim
// cylinder's axis in the vertex plane, F1 is (0, −XCEN, F); F2 lies 2·C from F1, seen from F1 at
// To from the axis towards the vertex, so feed_axis, from F2 to F1, is (0, −sin To, cos To); and
// the paraboloid z = (x² + (y + XCEN)²)/(4F) holds at the aperture centre's height for the upper
// edge, (0, Dm/2): z = (Dm/2 + XCEN)²/(4F).
TEST(DesignMeshRun, TheJsonCarriesTheFrameOfTheMeshes) {
  for (const std::vector<std::string>& solver : {std::vector<std::string>{}, {"--solver", "dialogue"}}) {
    for (const std::string unit : {"", "m"}) {
      SCOPED_TRACE(::testing::PrintToString(solver) + " unit " + unit);
      std::vector<std::string> args = with(with(kWorked, solver), {"--json"});
      if (!unit.empty()) args = with(args, {"--unit", unit});
      const testing::Run run = run_design(args);
      ASSERT_EQ(run.status, 0) << run.err;
      const nlohmann::json o = testing::json_objects(run.out).at(0);
      const nlohmann::json& q = o["quantities"];
      const nlohmann::json& f = o["geometry"]["frame_3d"];
      ASSERT_TRUE(f.is_object()) << o["geometry"].dump();
      EXPECT_TRUE(f["origin"].is_string());
      if (unit.empty()) {
        EXPECT_TRUE(f["unit"].is_null());
      } else {
        EXPECT_EQ(f["unit"], unit);
      }
      const auto v = [&](const char* key, std::size_t i) { return f[key].at(i).get<double>(); };
      const double F = q["F"].get<double>();
      const double xcen = q["XCEN"].get<double>();
      const double c = q["C"].get<double>();
      const double dm = q["DM"].get<double>();
      const double to = 45 * std::acos(-1.0) / 180;
      // The quantities are written to float precision in the dialogue's JSON.
      const double tol = solver.empty() ? 1e-12 : 1e-6;
      EXPECT_NEAR(v("F1", 0), 0, tol);
      EXPECT_NEAR(v("F1", 1), -xcen, tol);
      EXPECT_NEAR(v("F1", 2), F, tol);
      EXPECT_NEAR(std::hypot(v("F2", 0) - v("F1", 0), v("F2", 1) - v("F1", 1), v("F2", 2) - v("F1", 2)), 2 * c, tol);
      EXPECT_NEAR(v("feed_axis", 0), 0, tol);
      EXPECT_NEAR(v("feed_axis", 1), -std::sin(to), tol);
      EXPECT_NEAR(v("feed_axis", 2), std::cos(to), tol);
      EXPECT_EQ(f["axis"], nlohmann::json::parse("[0,0,1]"));
      EXPECT_NEAR(v("aperture_centre", 0), 0, tol);
      EXPECT_NEAR(v("aperture_centre", 1), 0, tol);
      EXPECT_NEAR(v("aperture_centre", 2), (dm / 2 + xcen) * (dm / 2 + xcen) / (4 * F), tol);
    }
  }
}

// --view 3d: the --svg file is the 3-D view, a file per solution as the section is.
TEST(DesignMeshRun, TheThreeDimensionalViewTakesTheSvgFile) {
  ScratchDir dir;
  const testing::Run run = run_design(with(kWorked, {"--view", "3d", "--svg", dir.file("view.svg")}));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = read_file(dir.file("view.svg"));
  for (const std::string id : {"main-rim", "sub-rim", "F1", "F2", "central-ray", "scale-bar"}) {
    EXPECT_NE(svg.find("id=\"" + id + "\""), std::string::npos) << id;
  }
  EXPECT_NE(svg.find("<title>Open Cassegrain antenna F 1, To 45°, Ds 0.2, Te 15°, in three dimensions</title>"),
            std::string::npos);
  EXPECT_EQ(svg.find("cross-section"), std::string::npos);
  ScratchDir section;
  ASSERT_EQ(run_design(with(kWorked, {"--view", "section", "--svg", section.file("s.svg")})).status, 0);
  EXPECT_NE(read_file(section.file("s.svg")).find("cross-section"), std::string::npos);
}

}  // namespace
}  // namespace ombrelta

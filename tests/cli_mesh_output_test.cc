// The mesh files as one set (cli/mesh_output.h): every file written, or after any failure every
// name as it was; the sweep and clash rules; the frame as JSON, read back by nlohmann/json and its
// vectors checked against the antenna's geometry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "cli/mesh_output.h"
#include "engine/mesh_formats.h"
#include "engine/points.h"
#include "tests/mesh_test_support.h"
#include "tests/test_support.h"

namespace ombrelta {
namespace {

using testing::ScratchDir;

DoubleDesign worked() { return mesh_test::design(mesh_test::kCases[0]); }

// The names in a folder, hidden ones (temporary files, kept links) included.
std::set<std::string> listing(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  return names;
}

cli::MeshPaths all_paths(const ScratchDir& dir) {
  return {dir.file("dish.stl"), dir.file("dish.obj"), dir.file("rims.csv")};
}

// A coarse tolerance keeps the files small: DM/100.
constexpr double kFraction = 1e-2;

TEST(MeshOutput, WritesEveryFileOfTheSet) {
  ScratchDir dir;
  const DoubleDesign d = worked();
  const double tolerance = kFraction * d.DM;
  ASSERT_EQ(cli::write_mesh_files(all_paths(dir), d, tolerance, "m"), MeshFault::kNone);
  EXPECT_EQ(listing(dir), (std::set<std::string>{"dish-main_reflector.stl", "dish-subreflector.stl", "dish.obj",
                                                 "rims.csv"}));
  const AntennaMesh a = mesh_antenna(d, tolerance, "m");
  ASSERT_EQ(a.fault, MeshFault::kNone);
  EXPECT_EQ(testing::read_file(dir.file("dish-main_reflector.stl")), engine::mesh_stl(a, Reflector::kMain));
  EXPECT_EQ(testing::read_file(dir.file("dish-subreflector.stl")), engine::mesh_stl(a, Reflector::kSub));
  EXPECT_EQ(testing::read_file(dir.file("dish.obj")), engine::mesh_obj(a));
  EXPECT_EQ(testing::read_file(dir.file("rims.csv")), engine::mesh_rims_csv(a));
  // A binary STL of 6·N² facets of 50 bytes: 84 + 300·N² bytes.
  const auto n = static_cast<std::uintmax_t>(a.main_reflector.rings);
  EXPECT_EQ(std::filesystem::file_size(dir.file("dish-main_reflector.stl")), 84 + std::uintmax_t{300} * n * n);
}

TEST(MeshOutput, TheDefaultToleranceIsTheMeshersDefault) {
  ScratchDir dir;
  const DoubleDesign d = worked();
  ASSERT_EQ(cli::write_mesh_files({"", "", dir.file("rims.csv")}, d, std::nullopt, ""), MeshFault::kNone);
  EXPECT_EQ(testing::read_file(dir.file("rims.csv")), engine::mesh_rims_csv(mesh_antenna(d, default_mesh_tolerance(d))));
}

// A close that fails on its n-th call (counting from 1), as a full disk on a network file system
// shows only then; the earlier ones close.
cli::CloseFile failing_close(int n) {
  auto calls = std::make_shared<int>(0);
  return [calls, n](int fd) {
    (void)::close(fd);
    if (++*calls != n) return 0;
    errno = EIO;
    return -1;
  };
}

// Every failure leaves every name as it was: a file that was there keeps its old content, a new
// name stays absent, and no temporary file or kept link is left.
TEST(MeshOutput, AFailureLeavesEveryNameAsItWas) {
  const struct {
    const char* name;
    bool obj_is_directory;  // the OBJ's name is a folder: refused before anything is computed
    int failing_close;      // the commit whose close fails (0: none)
  } cases[] = {
      {"second name a directory", true, 0},
      {"second STL fails at its close", false, 2},
      {"rims fail at the last close", false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    testing::write_file(dir.file("dish-main_reflector.stl"), "old main");
    testing::write_file(dir.file("rims.csv"), "old rims");
    cli::MeshPaths paths = all_paths(dir);
    if (c.obj_is_directory) std::filesystem::create_directory(paths.obj);
    const std::set<std::string> before = listing(dir);
    try {
      cli::write_mesh_files(paths, worked(), kFraction * worked().DM, "m",
                            c.failing_close > 0 ? failing_close(c.failing_close) : cli::CloseFile{});
      ADD_FAILURE() << "no failure";
    } catch (const cli::WriteError& e) {
      EXPECT_EQ(e.error, c.obj_is_directory ? EISDIR : EIO);
    }
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(testing::read_file(dir.file("dish-main_reflector.stl")), "old main");
    EXPECT_EQ(testing::read_file(dir.file("rims.csv")), "old rims");
  }
}

TEST(MeshOutput, ADesignThatCannotBeMeshedWritesNothing) {
  ScratchDir dir;
  EXPECT_EQ(cli::write_mesh_files(all_paths(dir), worked(), 0.0, "m"), MeshFault::kBadTolerance);
  EXPECT_TRUE(listing(dir).empty());
}

TEST(MeshOutput, UsageRules) {
  ScratchDir dir;
  const cli::MeshPaths rims_only{"", "", dir.file("a.csv")};
  const cli::MeshPaths clash{"", dir.file("a.out"), dir.file("a.out")};
  const cli::MeshPaths stl{dir.file("d.stl"), "", ""};
  const std::string sweep_text =
      "--stl, --obj and --rims write the meshes of one design: with --sweep, choose its row with --row N";
  const struct {
    const char* name;
    cli::MeshPaths paths;
    bool sweep, row;
    std::vector<std::pair<std::string, std::string>> others;
    std::string want;  // empty: no error; else a part of the message
  } cases[] = {
      {"one design", rims_only, false, false, {}, ""},
      {"sweep without a row", rims_only, true, false, {}, sweep_text},
      {"sweep with a row", rims_only, true, true, {}, ""},
      {"no mesh files with a sweep", {}, true, false, {}, ""},
      {"OBJ and rims one file", clash, false, false, {}, "--obj and --rims name one file"},
      {"rims and --svg one file", rims_only, false, false, {{"--svg", dir.file("a.csv")}}, "--rims and --svg name one file"},
      {"an STL part and --points one file", stl, false, false, {{"--points", dir.file("d-subreflector.stl")}},
       "--stl and --points name one file"},
      {"the two STL parts are two files", stl, false, false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = cli::mesh_usage_error(c.paths, c.sweep, c.row, c.others);
    if (c.want.empty()) {
      EXPECT_EQ(got, "");
    } else {
      EXPECT_NE(got.find(c.want), std::string::npos) << got;
    }
  }
  EXPECT_EQ(cli::mesh_file_names(stl), (std::vector<std::string>{dir.file("d-main_reflector.stl"), dir.file("d-subreflector.stl")}));
}

Vec3 vec(const nlohmann::json& j) { return {j.at(0).get<double>(), j.at(1).get<double>(), j.at(2).get<double>()}; }

// The frame's points against the antenna: the axis is z; F1 and F2 are 2·C apart; the feed axis
// points from F2 to F1 (towards the subreflector, whose branch lies around F1) and makes THO with
// the axis; the aperture centre lies on the rim axis (x = y = 0) at the height of the upper edge,
// z = (DM/2 + XCEN)²/(4·F) on the paraboloid z = (x² + (y + XCEN)²)/(4·F).
TEST(MeshOutput, FrameAsJson) {
  using namespace mesh_test;
  const DoubleDesign d = worked();
  const nlohmann::json j = nlohmann::json::parse(engine::frame_3d_json(d, "mm"));
  EXPECT_EQ(j.at("unit"), "mm");
  EXPECT_NE(j.at("origin").get<std::string>().find("rim cylinder"), std::string::npos);
  const Vec3 f1 = vec(j.at("F1"));
  const Vec3 f2 = vec(j.at("F2"));
  const Vec3 axis = vec(j.at("axis"));
  const Vec3 feed = vec(j.at("feed_axis"));
  const Vec3 centre = vec(j.at("aperture_centre"));
  EXPECT_EQ(axis.x, 0);
  EXPECT_EQ(axis.y, 0);
  EXPECT_EQ(axis.z, 1);
  EXPECT_NEAR(norm(feed), 1, 1e-15);
  EXPECT_NEAR(norm(f1 - f2), 2 * d.C, 1e-14);
  EXPECT_NEAR(dot(feed, f1 - f2), 2 * d.C, 1e-14);  // along F2 → F1
  EXPECT_NEAR(angle(feed, axis), d.THO, 1e-14);
  EXPECT_NEAR(f1.y, -d.XCEN, 1e-12);
  EXPECT_NEAR(f1.z, d.F, 1e-15);
  EXPECT_NEAR(centre.x, 0, 1e-15);
  EXPECT_NEAR(centre.y, 0, 1e-12);
  EXPECT_NEAR(centre.z, std::pow(d.DM / 2 + d.XCEN, 2) / (4 * d.F), 1e-12);

  // No unit named: null; a number that is not finite: null.
  DoubleDesign broken = d;
  broken.C = std::nan("");
  const nlohmann::json k = nlohmann::json::parse(engine::frame_3d_json(broken, ""));
  EXPECT_TRUE(k.at("unit").is_null());
  EXPECT_TRUE(k.at("F2").at(2).is_null());
}

}  // namespace
}  // namespace ombrelta

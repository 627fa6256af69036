// ombrelta-design with --family and --compensated: every family's designs through the command,
// checked against values computed apart from the solver (a compensated Cassegrain traced
// independently, a classical Gregorian from its closure worked by hand here, the Mizuguchi
// condition and the conic's foci property read back from the JSON's geometry), the usage errors
// of the family options, and a sweep's CSV.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/run.h"
#include "cli_test_support.h"

namespace ombrelta {
namespace {

using testing::csv_cells;
using testing::json_objects;
using testing::lines_of;
using testing::run_design;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

double distance(const nlohmann::json& a, const nlohmann::json& b) {
  return std::hypot(a[0].get<double>() - b[0].get<double>(), a[1].get<double>() - b[1].get<double>());
}

// The Mizuguchi condition of a JSON design: tan(β/2) = ((e + 1)/(e − 1))·tan(α/2).
void expect_mizuguchi(const nlohmann::json& o) {
  const double e = o["quantities"]["ECC"].get<double>();
  const double alpha = o["alpha"].get<double>() * kDeg;
  const double beta = o["beta"].get<double>() * kDeg;
  EXPECT_NEAR(std::tan(beta / 2), (e + 1) / (e - 1) * std::tan(alpha / 2), 1e-12);
}

// Both subreflector edges of a JSON design lie on its conic: |E − F2| ∓ |E − F1| = 2·a (the
// hyperboloid's difference, the ellipsoid's sum), and 2·c is the distance F1 F2.
void expect_on_conic(const nlohmann::json& g, bool gregorian) {
  const nlohmann::json& conic = g[gregorian ? "ellipsoid" : "hyperboloid"];
  ASSERT_TRUE(conic.is_object()) << g.dump();
  const double a = conic["a"].get<double>();
  EXPECT_NEAR(distance(g["F1"], g["F2"]), 2 * conic["c"].get<double>(), 1e-12);
  for (const char* edge : {"lower", "upper"}) {
    const nlohmann::json& p = g["subreflector_edges"][edge];
    const double r1 = distance(p, g["F1"]);
    const double r2 = distance(p, g["F2"]);
    EXPECT_NEAR(gregorian ? r1 + r2 : r2 - r1, 2 * a, 1e-12 * a) << edge;
  }
}

// The worked compensated Cassegrain, traced apart from the solver: F 0.9, α 10°, e 2.5,
// Te 12°, margin 0, given back its Dm, F, To and Te. Its Ds, Lm, THS and C to the six digits of
// that trace; the subreflector axis tilted to the far side of the paraboloid axis (α < 0 in the
// frame), F2 0.32 clear of the beam.
TEST(DesignFamily, TheWorkedCompensatedCassegrain) {
  const testing::Run run = run_design({"--json", "--compensated", "Dm=0.854043", "F=0.9", "To=39.1522", "Te=12"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> objects = json_objects(run.out);
  ASSERT_EQ(objects.size(), 1u);
  const nlohmann::json& o = objects[0];
  EXPECT_EQ(o["family"], "compensated Cassegrain");
  EXPECT_EQ(o["status"], "ok");
  EXPECT_TRUE(o["warnings"].empty()) << o["warnings"];  // F2 clear: no F2-in-the-beam warning
  const nlohmann::json& q = o["quantities"];
  EXPECT_NEAR(q["DS"].get<double>(), 0.206225, 1e-6);
  EXPECT_NEAR(q["DISTM"].get<double>(), 0.450954, 1e-6);
  EXPECT_NEAR(q["THS"].get<double>(), 23.6573, 1e-4);
  EXPECT_NEAR(q["C"].get<double>(), 0.227967, 1e-6);
  EXPECT_NEAR(q["ECC"].get<double>(), 2.5, 1e-5);
  EXPECT_NEAR(o["alpha"].get<double>(), -10, 1e-4);
  EXPECT_NEAR(o["beta"].get<double>(), -23.0757, 1e-4);
  expect_mizuguchi(o);
  EXPECT_NEAR(o["F2_gap"].get<double>(), 0.32, 0.005);
  EXPECT_TRUE(o["horn_gap"].is_null());
  // The feed axis u(α + π + β) = (cos(α + β), −sin(α + β), 0), a unit vector.
  const double turn = (o["alpha"].get<double>() + o["beta"].get<double>()) * kDeg;
  EXPECT_NEAR(o["feed_axis"][0].get<double>(), std::cos(turn), 1e-12);
  EXPECT_NEAR(o["feed_axis"][1].get<double>(), -std::sin(turn), 1e-12);
  // The figures are the family's own, never the classical family's: α and β as the design's, and
  // no cross-polarisation by geometrical optics (none, not some −315 dB).
  const nlohmann::json& p = o["performance"];
  EXPECT_NEAR(p["alpha_deg"].get<double>(), o["alpha"].get<double>(), 1e-9);
  EXPECT_NEAR(p["beta_deg"].get<double>(), o["beta"].get<double>(), 1e-9);
  EXPECT_EQ(p["mizuguchi_met"], true);
  EXPECT_EQ(p["feed_in_beam"], false);
  EXPECT_TRUE(p["cross_polar_peak_dB"].is_null()) << p.dump();
  EXPECT_EQ(o["cross_polar_none"], true);
  expect_on_conic(o["geometry"], false);
  // The table names the family and gives F2's clearance.
  const testing::Run table = run_design({"--compensated", "Dm=0.854043", "F=0.9", "To=39.1522", "Te=12"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_TRUE(table.out.starts_with("Compensated Cassegrain, option 3: Dm F To Te prescribed")) << table.out;
  EXPECT_NE(table.out.find("F2 from the beam                0.3240593 (clear)"), std::string::npos) << table.out;
}

// A classical Gregorian, Dm 1, F 1, To 50°, Te 12°, margin 0, worked by hand: THS from the
// aperture, Dm = 4·F·sin THS/(cos THS + cos To), by bisection; F2 = 2·C·u(To) on the lower edge's
// ray, 2·C·sin To = 2·F·tan((To − THS)/2); Lm = 2·F/(1 + cos To) − 2·C; e from the ellipsoid's
// magnification (1 + e)/(1 − e) = tan(THS/2)/tan(Te/2). The feed along the subreflector axis:
// α = To, β = 0, F2 on the beam's edge.
TEST(DesignFamily, AClassicalGregorianFromItsClosure) {
  const double F = 1;
  const double To = 50 * kDeg;
  const double Te = 12 * kDeg;
  double lo = 0;
  double hi = To;
  for (int i = 0; i < 200; ++i) {
    const double m = (lo + hi) / 2;
    (4 * F * std::sin(m) / (std::cos(m) + std::cos(To)) < 1 ? lo : hi) = m;
  }
  const double ths = lo;
  const double c = F * std::tan((To - ths) / 2) / std::sin(To);
  const double lm = 2 * F / (1 + std::cos(To)) - 2 * c;
  const double k = std::tan(ths / 2) / std::tan(Te / 2);
  const double e = (k - 1) / (k + 1);

  const testing::Run run =
      run_design({"--json", "--family", "gregorian", "--horn", "0.05", "Dm=1", "F=1", "To=50", "Te=12"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json o = json_objects(run.out).at(0);
  EXPECT_EQ(o["family"], "classical Gregorian");
  EXPECT_EQ(o["status"], "ok");
  const nlohmann::json& q = o["quantities"];
  EXPECT_NEAR(q["THS"].get<double>() * kDeg, ths, 1e-12);
  EXPECT_NEAR(q["C"].get<double>(), c, 1e-12);
  EXPECT_NEAR(q["DISTM"].get<double>(), lm, 1e-12);
  EXPECT_NEAR(q["ECC"].get<double>(), e, 1e-12);
  EXPECT_NEAR(o["alpha"].get<double>(), 50, 1e-12);
  EXPECT_EQ(o["beta"].get<double>(), 0);
  EXPECT_NEAR(o["F2_gap"].get<double>(), 0, 1e-12);
  // A horn of 5 cm at F2 on the beam's lowest line reaches into it: its disk stands square to the
  // axis u(To + π) = (cos To, −sin To), so in the plane its rim lies along ±(sin To, cos To)·2.5 cm
  // and its shadow along x reaches 2.5 cm·cos To above F2 (across the plane it spans ±2.5 cm, where
  // the beam's circle of radius 0.5 curves away faster than the shadow's ellipse).
  EXPECT_NEAR(o["horn_gap"].get<double>(), -0.025 * std::cos(To), 1e-9);
  expect_on_conic(o["geometry"], true);
  // The rays cross at F1: F2 and the subreflector lie on opposite sides of the paraboloid axis.
  EXPECT_GT(o["geometry"]["F2"][1].get<double>(), 0);
  EXPECT_LT(o["geometry"]["subreflector_edges"]["upper"][1].get<double>(), 0);
}

// The compensated Gregorian's scale is its margin alone: refused without one, with the reason;
// with one, a design whose CLR is that margin, Mizuguchi-compensated, F2 and the subreflector
// below the axis, clear of the beam.
TEST(DesignFamily, TheCompensatedGregorianTakesItsMargin) {
  const std::vector<std::string> args{"--json", "--family", "gregorian", "--compensated",
                                      "F=1",    "To=40",    "Te=12",     "Dm=1"};
  const testing::Run missing = run_design(args);
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(missing.err.starts_with("ombrelta-design: the compensated Gregorian has nothing in the beam to fix its "
                                      "scale"))
      << missing.err;
  EXPECT_NE(missing.err.find("give its margin CLR=H"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out, "");

  std::vector<std::string> with_margin = args;
  with_margin.emplace_back("CLR=0.3");
  const testing::Run run = run_design(with_margin);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json o = json_objects(run.out).at(0);
  EXPECT_EQ(o["family"], "compensated Gregorian");
  EXPECT_EQ(o["status"], "ok");
  EXPECT_NEAR(o["quantities"]["CLR"].get<double>(), 0.3, 1e-12);
  const double e = o["quantities"]["ECC"].get<double>();
  EXPECT_GT(e, 0);
  EXPECT_LT(e, 1);
  expect_mizuguchi(o);
  EXPECT_LT(o["alpha"].get<double>(), 0);
  EXPECT_GT(o["beta"].get<double>(), 0);  // of the other sign than α in the Gregorian
  EXPECT_GT(o["F2_gap"].get<double>(), 0);
  EXPECT_LT(o["geometry"]["F2"][1].get<double>(), 0);
  expect_on_conic(o["geometry"], true);

  // A margin too small for the subreflector to lie below the axis: no design, said in words with
  // where each value gives one.
  with_margin.back() = "CLR=0.2";
  const testing::Run none = run_design(with_margin);
  EXPECT_EQ(none.status, cli::kStatusNoDesign);
  const nlohmann::json n = json_objects(none.out).at(0);
  EXPECT_EQ(n["status"], "no design");
  EXPECT_EQ(n["family"], "compensated Gregorian");
  EXPECT_NE(n["why"].get<std::string>().find("C > 0"), std::string::npos) << n["why"];
  EXPECT_EQ(n["feasible"].size(), 4u);
}

// What the family options refuse, each in words, with the usage line.
TEST(DesignFamily, UsageErrorsOfTheFamilies) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // the start of standard error's first line, after the prefix
  };
  const std::vector<Case> cases{
      {{"--family", "parabolic", "Dm=1", "F=1", "To=45", "Te=12"}, "--family parabolic: the families are cassegrain"},
      {{"--solver", "dialogue", "--compensated", "F=1", "To=45", "Ds=0.2", "Te=12"},
       "--solver dialogue solves the classical Cassegrain alone"},
      {{"--solver", "dialogue", "--family", "gregorian", "F=1", "To=45", "Ds=0.2", "Te=12"},
       "--solver dialogue solves the classical Cassegrain alone"},
      {{"--family", "gregorian", "Dm=1", "F=1", "To=45", "Lm=1"}, "Dm, F and To fix Lm in the classical Gregorian"},
      {{"--family", "gregorian", "--compensated", "--sweep", "Te=8:16:4", "Dm=1", "F=1", "To=40"},
       "the compensated Gregorian has nothing in the beam"},
  };
  for (const Case& c : cases) {
    const testing::Run run = run_design(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_TRUE(run.err.starts_with("ombrelta-design: " + c.message)) << run.err;
    EXPECT_NE(run.err.find("Usage: ombrelta-design"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Dm F To Ds, over-determined in the classical Cassegrain, fixes compensated designs: the
  // independent trace gives Ds 0.206225 at Te 12° for the worked design's Dm, F, To.
  const testing::Run fixed =
      run_design({"--json", "--compensated", "Dm=0.854043", "F=0.9", "To=39.1522", "Ds=0.206225"});
  ASSERT_EQ(fixed.status, 0) << fixed.err;
  EXPECT_NEAR(json_objects(fixed.out).at(0)["quantities"]["THE"].get<double>(), 12, 1e-4);
}

// A sweep of Te in the compensated Cassegrain, Dm, F and To held: the trace's Ds at 8°, 12° and
// 16°, each row of the family, its columns the classical run's, and the classical run's family
// column with α = To and β = 0.
TEST(DesignFamily, ASweepCarriesItsFamilyInEveryRow) {
  const testing::Run run = run_design(
      {"--csv", "--compensated", "Dm=0.854043", "F=0.9", "To=39.1522", "--sweep", "Te=8:16:4"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::string> header = csv_cells(lines[0]);
  ASSERT_EQ(header.size(), 48u);
  EXPECT_EQ((std::vector<std::string>(header.end() - 5, header.end())),
            (std::vector<std::string>{"family", "alpha", "beta", "F2_gap", "horn_gap"}));
  const std::vector<double> ds{0.202773, 0.206225, 0.219633};
  for (std::size_t i = 0; i < ds.size(); ++i) {
    const std::vector<std::string> row = csv_cells(lines[i + 1]);
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(row[15], "ok");
    EXPECT_NEAR(std::stod(row[5]), ds[i], 1e-6) << lines[i + 1];
    EXPECT_EQ(row[43], "compensated Cassegrain");
    EXPECT_GT(std::stod(row[46]), 0);  // F2 clear of the beam
    EXPECT_EQ(row[47], "");            // no --horn
    EXPECT_EQ(row[23], row[44]);       // the figures' α is the design's, not the classical To
  }
  const testing::Run classical = run_design({"--csv", "Dm=0.854043", "F=0.9", "To=39.1522", "Te=12"});
  ASSERT_EQ(classical.status, 0) << classical.err;
  const std::vector<std::string> row = csv_cells(lines_of(classical.out).at(1));
  ASSERT_EQ(row.size(), 48u);
  EXPECT_EQ(row[43], "classical Cassegrain");
  EXPECT_EQ(row[44], "39.1522");
  EXPECT_EQ(row[45], "0");
  EXPECT_LT(std::stod(row[46]), 0);  // the classical family's F2 in the beam (0.24 in, by the trace)
  EXPECT_NEAR(std::stod(row[46]), -0.24, 0.005);
}

// --check traces a family design's own surfaces: the worked compensated Cassegrain and a
// compensated Gregorian pass (exit status 0), with a horn clear of the beam; the classical
// Gregorian's F2 on the beam's edge puts a 5 cm horn's rim into it, which the feed_point check
// measures as horn_gap gives it.
TEST(DesignFamily, CheckTracesEachFamily) {
  const testing::Run cassegrain = run_design(
      {"--json", "--check", "--horn", "0.04", "--compensated", "Dm=0.854043", "F=0.9", "To=39.1522", "Te=12"});
  ASSERT_EQ(cassegrain.status, 0) << cassegrain.err;
  EXPECT_EQ(json_objects(cassegrain.out).at(0)["check"]["pass"], true);
  const testing::Run gregorian = run_design({"--json", "--check", "--family", "gregorian", "--compensated", "Dm=1",
                                             "F=1", "To=40", "Te=12", "CLR=0.3"});
  ASSERT_EQ(gregorian.status, 0) << gregorian.err;
  EXPECT_EQ(json_objects(gregorian.out).at(0)["check"]["pass"], true);
  const testing::Run horn = run_design(
      {"--json", "--check", "--family", "gregorian", "--horn", "0.05", "Dm=1", "F=1", "To=50", "Te=12"});
  const nlohmann::json o = json_objects(horn.out).at(0);
  for (const nlohmann::json& c : o["check"]["checks"]) {
    if (c["name"] != "feed_point") continue;
    EXPECT_NEAR(c["value"].get<double>(), o["horn_gap"].get<double>(), 1e-12);
    EXPECT_LT(c["value"].get<double>(), 0);
  }
}

// The files of a family design are drawn from its own surfaces: --points' subreflector rows lie on
// the JSON's hyperboloid about its own F2 (the classical one of the same four values has another
// F2 and eccentricity), the picture names the family, and both STL meshes are written.
TEST(DesignFamily, TheFilesOfAFamilyDesignAreItsOwn) {
  const testing::ScratchDir dir;
  const std::vector<std::string> design{"--compensated", "Dm=0.854043", "F=0.9", "To=39.1522", "Te=12"};
  std::vector<std::string> args{"--json", "--svg", dir.file("a.svg"), "--points", dir.file("p.csv"),
                                "--stl", dir.file("m.stl")};
  args.insert(args.end(), design.begin(), design.end());
  const testing::Run run = run_design(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json g = json_objects(run.out).at(0)["geometry"];
  const double a = g["hyperboloid"]["a"].get<double>();
  int on_conic = 0;
  for (const std::string& line : lines_of(testing::read_file(dir.file("p.csv")))) {
    const std::vector<std::string> cells = csv_cells(line);
    if (cells.at(0) != "subreflector") continue;
    const nlohmann::json p = nlohmann::json::array({std::stod(cells[2]), std::stod(cells[3])});
    EXPECT_NEAR(distance(p, g["F2"]) - distance(p, g["F1"]), 2 * a, 1e-9 * a) << line;
    ++on_conic;
  }
  EXPECT_GT(on_conic, 10);
  EXPECT_NE(testing::read_file(dir.file("a.svg")).find("Compensated Cassegrain"), std::string::npos);
  EXPECT_FALSE(testing::read_file(dir.file("m-main_reflector.stl")).empty());
  EXPECT_FALSE(testing::read_file(dir.file("m-subreflector.stl")).empty());
}

// A classical design whose feed alone cannot be tilted to cancel the cross-polarisation points to
// the compensated geometry, and says what it gives at the same values only where that was solved
// (a point run alone): the claim of a design is checked by solving the compensated family apart,
// its Mizuguchi condition read back from its JSON.
TEST(DesignFamily, TheMizuguchiWarningPointsToTheCompensatedGeometry) {
  const std::string tilt = "the design cannot be compensated by tilting the feed alone";
  const std::string geometry = "the compensated geometry (--compensated) tilts the subreflector axis as well";
  struct Case {
    std::vector<std::string> arguments;
    std::string then;  // what follows `geometry` in the warning after the Mizuguchi one
  };
  const std::vector<Case> cases{
      // The worked compensated Cassegrain's Dm, F, To and Te, solved classically.
      {{"Dm=0.854043", "F=0.9", "To=39.1522", "Te=12"},
       ", and with the same four values gives a design with no cross-polarisation by geometrical optics"},
      {{"F=1", "To=80", "Ds=0.3", "Te=20"}, ", but the compensated Cassegrain has no design at these values"},
      {{"--family", "gregorian", "Dm=1.2", "F=0.9", "To=45", "Te=12"},
       ": the compensated Gregorian takes these four values with a margin CLR=H, which fixes its scale"},
      {{"--family", "gregorian", "--unit", "mm", "Dm=1200", "F=900", "Te=12", "Lm=700", "CLR=10"},
       ", and with the same four values and margin gives a design with no cross-polarisation by geometrical optics"},
      // A sweep's row, where the compensated family is not solved.
      {{"Dm=0.854043", "F=0.9", "To=39.1522", "--sweep", "Te=12:13:1"},
       ", which cancels the cross-polarisation wherever it has a design"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> args{"--json"};
    args.insert(args.end(), c.arguments.begin(), c.arguments.end());
    const testing::Run run = run_design(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json o = json_objects(run.out).at(0);
    const nlohmann::json& w = o["warnings"];
    std::size_t k = 0;
    while (k < w.size() && !w[k].get<std::string>().ends_with(tilt)) ++k;
    ASSERT_LT(k + 1, w.size()) << w;  // the Mizuguchi warning as it was, the pointer after it
    EXPECT_EQ(w[k + 1], geometry + c.then);
    if (c.then.find("gives a design") == std::string::npos) continue;
    args.emplace_back("--compensated");
    const testing::Run compensated = run_design(args);
    ASSERT_EQ(compensated.status, 0) << compensated.err;
    for (const nlohmann::json& d : json_objects(compensated.out)) {
      EXPECT_EQ(d["status"], "ok");
      expect_mizuguchi(d);
    }
  }
}

}  // namespace
}  // namespace ombrelta

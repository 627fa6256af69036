// ombrelta-design with the clearance margin CLR swept: the designs along it against the closures
// worked by hand here (the classical Cassegrain's and the classical Gregorian's, Dm F To Te held),
// a compensated Gregorian whose scale the swept margin gives, a grid with a point of no design,
// and every output naming the margin.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// Dm F To Te held: G1, Dm = 4·F·sin(THS)/(cos(THS) + cos(To)), fixes THS whatever the margin, and
// Te with THS the conic's eccentricity; the margin then fixes the scale of the subreflector alone.
// THS from G1 by bisection (Dm grows with THS on 0 < THS < To here).
double ths_of(double dm, double f, double to) {
  double lo = 0;
  double hi = to;
  for (int k = 0; k < 200; ++k) {
    const double mid = (lo + hi) / 2;
    (4 * f * std::sin(mid) / (std::cos(mid) + std::cos(to)) < dm ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

constexpr std::array<const char*, 4> kHeld{"Dm=1.2", "F=0.9", "To=45", "Te=12"};

// The main reflector's lower edge lies at height y_low = 2·F·tan((To − THS)/2) above the
// paraboloid axis (the paraboloid r = 2F/(1 + cos θ) at θ = To − THS, y = r·sin θ), and the beam's
// lower ray runs parallel to the axis at that height.
double lower_edge_height() {
  const double to = 45 * kDeg;
  const double ths = ths_of(1.2, 0.9, to);
  return 2 * 0.9 * std::tan((to - ths) / 2);
}

std::vector<nlohmann::json> swept(const std::vector<std::string>& options) {
  std::vector<std::string> args{"--json"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), kHeld.begin(), kHeld.end());
  args.insert(args.end(), {"--sweep", "CLR=0:0.04:0.01"});
  const testing::Run run = run_design(args);
  EXPECT_EQ(run.status, 0) << run.err;
  return json_objects(run.out);
}

// The classical Cassegrain: the subreflector's highest edge E lies on the lower edge's ray to F1,
// at a distance r from F1 under the angle To − THS, so at height r·sin(To − THS); h is how far it
// stands below the beam, h = y_low − r·sin(To − THS). The shape (THS, e) held, the hyperboloid
// about F1 scales with C and r with it: C(h) = C(0)·(1 − h/y_low), and Ds and a alike.
TEST(DesignMargin, ASweptMarginScalesTheCassegrainSubreflectorAsTheClosureSays) {
  const std::vector<nlohmann::json> rows = swept({});
  ASSERT_EQ(rows.size(), 5u);
  const double y_low = lower_edge_height();
  const nlohmann::json& first = rows[0]["quantities"];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double h = 0.01 * static_cast<double>(i);
    const nlohmann::json& o = rows[i];
    SCOPED_TRACE(h);
    EXPECT_EQ(o["swept"], nlohmann::json::array({"CLR"}));
    EXPECT_EQ(o["margin"].get<double>(), h);
    EXPECT_EQ(o["quantities"]["CLR"].get<double>(), h);
    EXPECT_EQ(o["status"], "ok");
    const nlohmann::json& q = o["quantities"];
    EXPECT_NEAR(q["THS"].get<double>() * kDeg, ths_of(1.2, 0.9, 45 * kDeg), 1e-12);
    EXPECT_NEAR(q["ECC"].get<double>(), first["ECC"].get<double>(), 1e-12);
    for (const char* length : {"C", "A", "DS"}) {
      EXPECT_NEAR(q[length].get<double>(), first[length].get<double>() * (1 - h / y_low), 1e-12) << length;
    }
  }
}

// The classical Gregorian: F2 = 2·C·u(To) stands h below the beam's lower ray (F2_gap = h), so
// y_low − 2·C·sin(To) = h and C(h) = (y_low − h)/(2·sin(To)).
TEST(DesignMargin, TheGregorianFeedPointStandsTheSweptMarginBelowTheBeam) {
  const std::vector<nlohmann::json> rows = swept({"--family", "gregorian"});
  ASSERT_EQ(rows.size(), 5u);
  const double y_low = lower_edge_height();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double h = 0.01 * static_cast<double>(i);
    const nlohmann::json& o = rows[i];
    SCOPED_TRACE(h);
    EXPECT_EQ(o["family"], "classical Gregorian");
    EXPECT_EQ(o["margin"].get<double>(), h);
    EXPECT_NEAR(o["F2_gap"].get<double>(), h, 1e-12);
    EXPECT_NEAR(o["quantities"]["C"].get<double>(), (y_low - h) / (2 * std::sin(45 * kDeg)), 1e-12);
    EXPECT_NEAR(o["geometry"]["F2"][1].get<double>(), y_low - h, 1e-12);
  }
}

// The compensated Gregorian takes its scale from the margin: a swept one gives it, and each row
// is the design CLR=H gives alone, in the CSV's CLR column as typed, the first sweep outermost.
// At CLR 0 its subreflector cannot lie below the axis: a point with no design, whose row still
// names its margin.
TEST(DesignMargin, ASweptMarginIsEachRowsCLRInAGrid) {
  const std::vector<std::string> family{"--family", "gregorian", "--compensated", "--unit", "mm",
                                        "Dm=1200",  "F=900",     "Lm=700"};
  std::vector<std::string> grid = family;
  grid.insert(grid.end(), {"--csv", "--sweep", "Te=10:12:2", "--sweep", "CLR=0cm:2cm:1cm"});
  const testing::Run run = run_design(grid);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 7u);
  const std::vector<std::string> header = csv_cells(lines[0]);
  ASSERT_EQ(header[13], "CLR");
  ASSERT_EQ(header[9], "THE");
  const std::vector<std::string> te{"10", "10", "10", "12", "12", "12"};
  const std::vector<std::string> clr{"0", "10", "20", "0", "10", "20"};
  for (std::size_t i = 0; i < te.size(); ++i) {
    const std::vector<std::string> row = csv_cells(lines[i + 1]);
    SCOPED_TRACE(lines[i + 1]);
    EXPECT_EQ(row[9], te[i]);
    EXPECT_EQ(row[13], clr[i]);
    EXPECT_EQ(row[15], clr[i] == "0" ? "no design" : "ok");
    if (clr[i] == "0") continue;
    std::vector<std::string> alone = family;
    alone.insert(alone.end(), {"--csv", "Te=" + te[i], "CLR=" + clr[i]});
    const testing::Run single = run_design(alone);
    ASSERT_EQ(single.status, 0) << single.err;
    const std::vector<std::string> want = csv_cells(lines_of(single.out).at(1));
    for (std::size_t k = 2; k < 15; ++k) EXPECT_EQ(row[k], want[k]) << header[k];
  }
}

// F2 against the beam along the classical Gregorian's margin: h below the lower edge's ray, so
// inside the beam by 0.01 at h = −0.01, on its edge at h = 0 (where the solved gap is some 1e-16,
// rounding, of either sign), clear at h = 0.01. Each said so in the warnings, the JSON's
// feed_in_beam and the check's feed_point, and the edge never called "inside".
TEST(DesignMargin, AGregorianFeedPointAtNoMarginStandsOnTheBeamsEdge) {
  const testing::Run run = run_design({"--json", "--check", "--family", "gregorian", "Dm=1.2", "F=0.9", "To=45",
                                       "Te=12", "--sweep", "CLR=-0.01:0.01:0.01"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> rows = json_objects(run.out);
  ASSERT_EQ(rows.size(), 3u);
  const std::string inside = "the feed point F2 lies inside the main reflector's beam, 0.01 from its edge";
  const std::string edge =
      "the feed point F2 lies on the edge of the main reflector's beam: a horn there blocks part of the aperture";
  const std::vector<std::string> first_warning{inside + ": a horn there blocks part of the aperture", edge, ""};
  const std::vector<std::string> check{
      "the feed point F2 lies 0.01 inside the main reflector's beam: a horn there blocks part of the aperture", edge,
      ""};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const nlohmann::json& o = rows[i];
    SCOPED_TRACE(o["margin"].dump());
    EXPECT_EQ(o["performance"]["feed_in_beam"].get<bool>(), i == 0);
    const std::string warnings = o["warnings"].dump();
    EXPECT_EQ(warnings.find("inside the main reflector's beam") != std::string::npos, i == 0) << warnings;
    if (first_warning[i].empty()) {
      EXPECT_EQ(warnings.find("feed point F2"), std::string::npos) << warnings;
    } else {
      EXPECT_EQ(o["warnings"].at(0), first_warning[i]);
    }
    for (const nlohmann::json& c : o["check"]["checks"]) {
      if (c["name"] != "feed_point") continue;
      EXPECT_TRUE(c["pass"].get<bool>());
      EXPECT_EQ(c.value("message", ""), check[i]);
    }
  }
  // The single design of the command line's table: F2 0 from the beam, on its edge.
  const testing::Run table = run_design({"--family", "gregorian", "--unit", "mm", "--frequency", "12", "--feed-taper",
                                         "-10", "--horn", "40", "Dm=1200", "F=900", "Te=12", "Lm=700"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("  F2 from the beam                0 mm (on the beam's edge)\n"), std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("  Feed point F2 inside the beam     on its edge\n"), std::string::npos) << table.out;
  EXPECT_EQ(table.err.find("inside the main reflector's beam"), std::string::npos) << table.err;
  EXPECT_NE(table.err.find(edge), std::string::npos) << table.err;
}

// The branches along a swept margin: F 1, To 45°, Ds 0.33, Te 15° has one design up to h = −0.01
// and two at h = 0 (a fold between); the branch goes on in the design of h = 0 nearest its last
// (the continuation, engine/branches.h), the other one starting branch 2.
TEST(DesignMargin, ABranchGoesOnAlongTheSweptMargin) {
  const testing::Run run = run_design({"--json", "F=1", "To=45", "Ds=0.33", "Te=15", "--sweep", "CLR=-0.02:0:0.01"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> rows = json_objects(run.out);
  ASSERT_EQ(rows.size(), 4u);
  const double before = rows[1]["quantities"]["DM"].get<double>();
  EXPECT_EQ(rows[1]["branch"], 1);
  const auto dm = [&](std::size_t k) { return rows[k]["quantities"]["DM"].get<double>(); };
  const std::size_t near = std::fabs(dm(2) - before) < std::fabs(dm(3) - before) ? 2 : 3;
  EXPECT_EQ(rows[near]["branch"], 1);
  EXPECT_EQ(rows[5 - near]["branch"], 2);
  EXPECT_EQ(rows[2]["margin"].get<double>(), 0);
  EXPECT_EQ(rows[3]["margin"].get<double>(), 0);
}

// The table's title and remarks and the plot's axis name the margin.
TEST(DesignMargin, EveryOutputNamesTheSweptMargin) {
  const testing::Run table = run_design({"--family", "gregorian", "Dm=1.2", "F=0.9", "To=45", "Te=12", "--sweep",
                                         "CLR=0:0.02:0.01"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(lines_of(table.out).at(0),
            "Classical Gregorian, option 3: Dm F To Te prescribed, CLR from 0 to 0.02 by 0.01; lengths in the unit of "
            "the values given, angles in degrees");
  EXPECT_NE(table.err.find("ombrelta-design: point 2 (CLR 0.01): warning: "), std::string::npos) << table.err;
  // Row 1, h = 0: its CLR and its F2_GAP, F2 on the beam's edge, both written 0.
  std::istringstream first(lines_of(table.out).at(3));
  std::vector<std::string> cells;
  for (std::string cell; first >> cell;) cells.push_back(cell);
  ASSERT_EQ(cells.size(), 21u) << lines_of(table.out).at(3);
  EXPECT_EQ(cells[12], "0");  // CLR
  EXPECT_EQ(cells[16], "0");  // F2_GAP

  const std::string svg = ::testing::TempDir() + "margin_sweep.svg";
  const testing::Run plot =
      run_design({"--svg", svg, "Dm=1.2", "F=0.9", "To=45", "Te=12", "--sweep", "CLR=0:0.02:0.01"});
  ASSERT_EQ(plot.status, 0) << plot.err;
  std::ifstream in(svg);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("the solved quantities against CLR"), std::string::npos);
  EXPECT_NE(text.str().find(">Clearance margin  CLR</text>"), std::string::npos);
  EXPECT_EQ(text.str().find("id=\"series-CLR\""), std::string::npos);  // CLR against itself is no panel
  std::filesystem::remove(svg);
}

}  // namespace
}  // namespace ombrelta

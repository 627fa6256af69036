// ombrelta-design through its default, the complete solver: every design of the four values in
// double, each written as a design of its own; a point with none says why and where one exists;
// a clearance margin that the tracer measures. The expected values come from the forward model
// (geometry/forward.h: the design the written quantities stand for must give the prescribed
// values back), from the dialogue's report digits, and from the feasible interval's own ends
// tried just inside and just outside.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/run.h"
#include "cli_test_support.h"
#include "engine/check.h"
#include "geometry/forward.h"
#include "geometry/raytrace.h"
#include "lexical/number_text.h"

namespace ombrelta {
namespace {

using testing::json_objects;
using testing::lines_of;
using testing::run_design;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The design the JSON's quantities stand for, by the forward model from its F, THO, THS, THE.
DoubleDesign forward_of(const nlohmann::json& q, double h = 0) {
  return forward_design(q["F"].get<double>(), q["THO"].get<double>() * kDeg, q["THS"].get<double>() * kDeg,
                        q["THE"].get<double>() * kDeg, h);
}

double field(const DoubleDesign& d, Param p) {
  switch (p) {
    case Param::kDM: return d.DM;
    case Param::kF: return d.F;
    case Param::kTHO: return d.THO / kDeg;
    case Param::kDS: return d.DS;
    case Param::kTHE: return d.THE / kDeg;
    case Param::kDISTM: break;
  }
  return d.DISTM;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

double relative(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(a), std::fabs(b)); }

// Every worked example of the five options: each design written gives its four typed values back
// through the forward model (to 1e-9), is physical, and one of them is the dialogue's float
// design (to its float precision, 1e-4 relative; option 5 to its search's tolerance). The typed values are written as typed.
TEST(DesignComplete, TheWorkedExamplesThroughTheCompleteSolver) {
  for (const testing::WorkedExample& e : testing::worked_examples()) {
    std::vector<std::string> args = testing::arguments(e);
    SCOPED_TRACE(::testing::PrintToString(args));
    args.push_back("--json");
    const testing::Run run = run_design(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> objects = json_objects(run.out);
    ASSERT_GE(objects.size(), 1u);
    const DesignGeometry dialogue = testing::solve_typed(e).g;
    double nearest = 1;
    for (const nlohmann::json& o : objects) {
      EXPECT_EQ(o["solver"], "complete");
      EXPECT_EQ(o["status"], "ok");
      EXPECT_EQ(o["solutions"], objects.size());
      const DoubleDesign d = forward_of(o["quantities"]);
      EXPECT_TRUE(physical(d));
      for (const testing::Typed& t : e.values) {
        EXPECT_LE(relative(field(d, t.param), std::stod(t.text)), 1e-9) << param_info(t.param).symbol;
        EXPECT_EQ(o["quantities"][std::string(param_info(t.param).name)].dump(), t.text);  // as typed
      }
      double worst = 0;
      for (const auto& [name, value] : {std::pair{"DM", dialogue.DM}, {"F", dialogue.F}, {"DS", dialogue.DS},
                                        {"DISTM", dialogue.DISTM}}) {
        worst = std::max(worst, relative(o["quantities"][name].get<double>(), static_cast<double>(value)));
      }
      nearest = std::min(nearest, worst);
    }
    // Option 5's float search stops where its clearance is some 1e-3 of F off zero (its worked
    // design reports CLR 0.0093 for a family whose clearance is 0): its designs lie that far off.
    EXPECT_LE(nearest, e.option == 5 ? 1e-3 : 1e-4);
  }
  // Option 1's worked design against the dialogue's report digits (four decimals).
  const testing::Run one = run_design({"--json", "F=1", "To=45", "Ds=0.2", "Te=15"});
  const nlohmann::json q = json_objects(one.out).at(0)["quantities"];
  for (const auto& [name, digits] : {std::pair{"DM", 1.5144}, {"ECC", 2.4162}, {"C", 0.2574}, {"A", 0.1065},
                                     {"DISTM", 0.6568}, {"XCEN", 0.9280}}) {
    EXPECT_NEAR(q[name].get<double>(), digits, 5e-5) << name;
  }
  EXPECT_NEAR(q["THV"].get<double>(), 5.55, 5e-3);
}

// F 1, To 45, Te 15: Ds rises with THS to a peak near 0.33 and falls again, so Ds 0.33 is met
// twice (THS near 16.9° and 22.4°), Ds 0.34 never.
const std::vector<std::string> kTwoSolutions = {"F=1", "To=45", "Ds=0.33", "Te=15"};

TEST(DesignComplete, TwoSolutionsAreTwoDesignsAscendingThs) {
  const testing::Run json = run_design(with(kTwoSolutions, {"--json"}));
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<nlohmann::json> o = json_objects(json.out);
  ASSERT_EQ(o.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(o[i]["row"], i + 1);
    EXPECT_EQ(o[i]["point"], 1);
    EXPECT_EQ(o[i]["solution"], i + 1);
    EXPECT_EQ(o[i]["solutions"], 2);
    EXPECT_LE(relative(forward_of(o[i]["quantities"]).DS, 0.33), 1e-9);
  }
  EXPECT_LT(o[0]["quantities"]["THS"].get<double>() + 1, o[1]["quantities"]["THS"].get<double>());

  const testing::Run csv = run_design(with(kTwoSolutions, {"--csv"}));
  const std::vector<std::string> lines = lines_of(csv.out);
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> header = testing::csv_cells(lines[0]);
  ASSERT_EQ(header[20], "solution");
  EXPECT_EQ(testing::csv_cells(lines[1])[20], "1");
  EXPECT_EQ(testing::csv_cells(lines[2])[20], "2");

  const testing::Run table = run_design(kTwoSolutions);
  EXPECT_NE(table.out.find("\nSolution 1 of 2\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("\nSolution 2 of 2\n"), std::string::npos) << table.out;
}

TEST(DesignComplete, EachSolutionHasAPictureOfItsOwn) {
  struct Name {
    std::string given;
    std::string second;
  };
  const Name names[] = {{"a.svg", "a-2.svg"}, {"dir.d/a", "dir.d/a-2"}, {".hidden", ".hidden-2"},
                        {"x/b.c.svg", "x/b.c-2.svg"}};
  for (const Name& n : names) EXPECT_EQ(cli::solution_file(n.given, 2), n.second) << n.given;
  testing::ScratchDir dir;
  const testing::Run run =
      run_design(with(kTwoSolutions, {"--svg", dir.file("d.svg"), "--points", dir.file("p.csv")}));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string first = testing::read_file(dir.file("d.svg"));
  const std::string second = testing::read_file(dir.file("d-2.svg"));
  EXPECT_NE(first.find("solution 1 of 2"), std::string::npos);
  EXPECT_NE(second.find("solution 2 of 2"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("d-3.svg")));
  // The points of the two designs, each in a file of its own.
  const std::string p1 = testing::read_file(dir.file("p.csv"));
  const std::string p2 = testing::read_file(dir.file("p-2.csv"));
  EXPECT_TRUE(p1.starts_with("surface,point,x,y,length_unit\n")) << p1.substr(0, 80);
  EXPECT_TRUE(p2.starts_with("surface,point,x,y,length_unit\n")) << p2.substr(0, 80);
  EXPECT_NE(p1, p2);
  EXPECT_FALSE(std::filesystem::exists(dir.file("p-3.csv")));
}

// Dm 1, F 3, Ds 0.9, Te 10: G1 leaves THS below Te; a main reflector above about 3.2 would do.
TEST(DesignComplete, NoDesignSaysWhichConditionFailsAndWhereOneExists) {
  const std::vector<std::string> none = {"Dm=1", "F=3", "Ds=0.9", "Te=10"};
  const testing::Run table = run_design(none);
  EXPECT_EQ(table.status, 4);  // no design
  const std::vector<std::string> out = lines_of(table.out);
  ASSERT_GE(out.size(), 4u);
  // The reason carries the nearest closure's THS, which G1 holds below the THS of an offset
  // angle of zero: tan(THS/2) = Dm/(4·F) = 1/12, THS = 9.5273°.
  const std::string head = "no design: Te 10° is not below THS ";
  const std::string tail = "°: a Cassegrain subreflector needs Te < THS";
  ASSERT_EQ(out[2].rfind(head, 0), 0u) << out[2];
  ASSERT_GT(out[2].size(), head.size() + tail.size());
  EXPECT_EQ(out[2].substr(out[2].size() - tail.size()), tail);
  const double ths = std::stod(out[2].substr(head.size(), out[2].size() - head.size() - tail.size()));
  EXPECT_GT(ths, 0.0);
  EXPECT_LT(ths, 9.5273);
  // The end is where the feed reaches the main reflector: G1 and G2 (h 0) in tan(THS/2) and
  // tan(THO/2), then G3, G4 and G5, give Lm = 0 at Dm = 3.198749 (bisection outside the program).
  EXPECT_EQ(out[3], "no design: Dm must lie above 3.19875 (F=3, Ds=0.9, Te=10 held)");

  const testing::Run json = run_design(with(none, {"--json"}));
  EXPECT_EQ(json.status, 4);
  const nlohmann::json o = json_objects(json.out).at(0);
  EXPECT_EQ(o["solutions"], 0);
  EXPECT_EQ(o["status"], "no design");
  EXPECT_TRUE(o["quantities"]["THS"].is_null());
  ASSERT_EQ(o["feasible"]["DM"].size(), 1u);
  EXPECT_TRUE(o["feasible"]["DM"][0][1].is_null());  // open up to the domain's bound
  EXPECT_EQ(o["feasible"]["F"], nlohmann::json::array());
  const double lo = o["feasible"]["DM"][0][0];
  // Just inside the interval a design, just outside none.
  for (const auto& [factor, status] : {std::pair{1 + 1e-6, 0}, {1 - 1e-6, 4}}) {
    const testing::Run at = run_design({"--csv", "Dm=" + shortest(lo * factor), "F=3", "Ds=0.9", "Te=10"});
    EXPECT_EQ(at.status, status) << factor;
  }
}

// A sweep through the two-solution point into points with none: every design a row, numbered
// in order, each naming its point; a point with none a row of its own.
TEST(DesignComplete, ASweepKeepsEveryDesignAndEveryPointWithout) {
  const testing::Run csv = run_design({"--csv", "F=1", "To=45", "Te=15", "--sweep", "Ds=0.32:0.34:0.01"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> lines = lines_of(csv.out);
  ASSERT_EQ(lines.size(), 5u);
  const std::vector<std::vector<std::string>> want = {
      {"1", "1", "1", "1", "ok"}, {"2", "2", "1", "2", "ok"}, {"3", "2", "2", "2", "ok"}, {"4", "3", "", "0", "no design"}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::vector<std::string> row = testing::csv_cells(lines[i + 1]);
    EXPECT_EQ((std::vector<std::string>{row[0], row[19], row[20], row[21], row[15]}), want[i]) << lines[i + 1];
  }
  const testing::Run table = run_design({"F=1", "To=45", "Te=15", "--sweep", "Ds=0.32:0.34:0.01"});
  EXPECT_EQ(table.status, 0);
  // After the designs' warnings (F2 in the beam), point 3's line.
  EXPECT_NE(table.err.find("\nombrelta-design: point 3 (Ds 0.34): no design: "), std::string::npos) << table.err;
}

// A swept value is the decimal start + (i − 1)·step stands for, as if typed: 30.7, not the
// 30.700000000000003 of the sum in double.
TEST(DesignComplete, ASweptValueIsTheDecimalItStandsFor) {
  const testing::Run csv = run_design({"--csv", "F=1", "Ds=0.2", "Te=15", "--sweep", "To=30:31:0.1"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> lines = lines_of(csv.out);
  ASSERT_EQ(lines.size(), 12u);
  const char* const want[] = {"30", "30.1", "30.2", "30.3", "30.4", "30.5", "30.6", "30.7", "30.8", "30.9", "31"};
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(testing::csv_cells(lines[i + 1])[4], want[i]) << lines[i + 1];
  // And the design is that of the value typed.
  const testing::Run typed = run_design({"--csv", "F=1", "Ds=0.2", "Te=15", "To=30.7"});
  EXPECT_EQ(testing::csv_cells(lines_of(typed.out)[1])[2], testing::csv_cells(lines[8])[2]);
}

// The sweep's plots: the second solution of each point is a branch of its own, drawn from the
// points that have two (Ds 0.33 here) and nowhere else.
TEST(DesignComplete, EachSolutionBranchIsASeriesOfItsOwn) {
  testing::ScratchDir dir;
  const testing::Run run =
      run_design({"--svg", dir.file("s.svg"), "F=1", "To=45", "Te=15", "--sweep", "Ds=0.31:0.34:0.01"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = testing::read_file(dir.file("s.svg"));
  const auto group = [&](const std::string& id) {
    const std::size_t at = svg.find("id=\"" + id + "\"");
    return at == std::string::npos ? std::string() : svg.substr(at, svg.find("</g>", at) - at);
  };
  const std::string first = group("series-DM");
  const std::string second = group("series-DM-branch-2");
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(group("series-DM-branch-3"), "");
  // The first branch runs through Ds 0.31 to 0.33: a polyline; the second has the one point 0.33.
  EXPECT_NE(first.find("<polyline"), std::string::npos) << first;
  EXPECT_EQ(second.find("<polyline"), std::string::npos) << second;
  EXPECT_NE(second.find("<circle"), std::string::npos) << second;
}

// CLR=0.02: the subreflector's edge 0.02 clear of the lower edge's beam, as the tracer measures
// it; the margin is the clearance check's limit.
TEST(DesignComplete, AClearanceMarginIsTracedByTheCheck) {
  const testing::Run run = run_design({"--json", "--check", "F=1", "To=45", "Ds=0.2", "Te=15", "CLR=0.02"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json o = json_objects(run.out).at(0);
  EXPECT_EQ(o["margin"], 0.02);
  EXPECT_NEAR(o["quantities"]["CLR"].get<double>(), 0.02, 1e-15);
  EXPECT_EQ(o["check"]["pass"], true);
  for (const nlohmann::json& c : o["check"]["checks"]) {
    if (c["name"] != "clearance") continue;
    EXPECT_NEAR(c["value"].get<double>(), 0.02, 1e-6);  // the traced clearance
    // The margin less the tracer's tolerance of a design made with no search, times F (1 here).
    EXPECT_NEAR(c["limit"].get<double>(), 0.02 - kTraceLength, 1e-15);
  }
  // The margin moves the design: the same four values with CLR 0 give another main reflector.
  const testing::Run plain = run_design({"--json", "F=1", "To=45", "Ds=0.2", "Te=15"});
  EXPECT_NE(json_objects(plain.out).at(0)["quantities"]["DM"], o["quantities"]["DM"]);
  // A margin the design does not keep fails: a design of margin 0 checked against 0.02.
  engine::CheckReport report;
  const DoubleDesign d = forward_design(1, 45 * kDeg, 35.2368 * kDeg, 15 * kDeg);
  engine::check_design(to_float(d), 0, "", report, 0.02);
  EXPECT_FALSE(report[engine::CheckId::kClearance].pass);
}

// The complete solver's clearance is its margin to rounding: a subreflector on the beam's edge
// (CLR 0) is not drawn as reaching into the beam, one built 0.01 into it (CLR=-0.01) is.
TEST(DesignComplete, APictureCallsOnlyARealIntrusionIntoTheBeamNegative) {
  testing::ScratchDir dir;
  const std::string note = "The beam clearance is negative";
  EXPECT_EQ(run_design({"--svg", dir.file("edge.svg"), "F=1", "To=45", "Ds=0.2", "Te=15"}).status, 0);
  EXPECT_EQ(testing::read_file(dir.file("edge.svg")).find(note), std::string::npos);
  run_design({"--svg", dir.file("into.svg"), "F=1", "To=45", "Ds=0.2", "Te=15", "CLR=-0.01"});
  EXPECT_NE(testing::read_file(dir.file("into.svg")).find(note), std::string::npos);
}

// A no-design point with a margin: the JSON gives an angle's interval in degrees (Te from
// 0.005245° to 5.19595°, an independent model's figures), and the text names the margin among the
// values held.
TEST(DesignComplete, FeasibleAnglesInDegreesAndTheMarginHeld) {
  const std::vector<std::string> none = {"Dm=9.3344567754076913", "To=15.477875787527344", "Te=31.583412629712736",
                                         "Lm=0.15089394098784564", "CLR=-0.0030012723986333617"};
  const testing::Run json = run_design(with(none, {"--json"}));
  EXPECT_EQ(json.status, cli::kStatusNoDesign);
  const nlohmann::json te = json_objects(json.out).at(0)["feasible"]["THE"];
  ASSERT_EQ(te.size(), 1u);
  EXPECT_NEAR(te[0][0].get<double>(), 0.005245, 5e-7);
  EXPECT_NEAR(te[0][1].get<double>(), 5.19595, 5e-6);
  const testing::Run table = run_design(none);
  EXPECT_NE(table.out.find("no design: Te must lie in 0.00524505..5.19595 (Dm=9.334456775407691, "
                           "To=15.477875787527344, Lm=0.15089394098784564, CLR=-0.0030012723986333617 held)"),
            std::string::npos)
      << table.out;
}

// The dialogue's option 5 on Dm 1.2, Ds 0.15, Te 12: its float search leaves a clearance of 0.19
// to 1.16 mm where the relations close at 0, so every row is a warning that says so.
TEST(DesignComplete, ADialogueSearchThatStoppedShortIsAWarning) {
  const testing::Run csv = run_design({"--csv", "--solver", "dialogue", "--unit", "m", "Dm=1.2", "Ds=0.15", "Te=12",
                                       "--sweep", "Lm=0.3:0.6:0.1"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> lines = lines_of(csv.out);
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> row = testing::csv_cells(lines[i]);
    EXPECT_EQ(row[15], "warning") << lines[i];
    EXPECT_NE(row[16].find("the float search stopped short of the design its relations close"), std::string::npos)
        << row[16];
    EXPECT_NE(row[16].find(" m where they give 0"), std::string::npos) << row[16];  // the clearance left
  }
}

// To above 90°: the design of CLR 0.0477 at To 97.8° is found, and the ray trace passes it; a
// design whose lower edge lies beyond the main reflector is no design.
TEST(DesignComplete, ToAbove90DegreesIsCheckedAtTheNearerEdge) {
  const testing::Run run = run_design({"--json", "--check", "Dm=4.8450358303294987", "F=1.4654699773043922",
                                       "To=97.799808769476627", "Lm=0.15421183757904622",
                                       "CLR=0.047673827565529181"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json o = json_objects(run.out).at(0);
  EXPECT_EQ(o["status"], "ok");
  EXPECT_NEAR(o["quantities"]["THS"].get<double>(), 34.6148, 1e-4);
  EXPECT_EQ(o["check"]["pass"], true);
  const testing::Run beyond = run_design({"--json", "Dm=4.4827703167084749", "F=0.40806354960344465",
                                          "Ds=0.98875057367573105", "Lm=0.39089663274720621"});
  EXPECT_EQ(beyond.status, cli::kStatusNoDesign);
  EXPECT_EQ(json_objects(beyond.out).at(0)["status"], "no design");
}

// A sweep's rows without a design give their reason alone, at a few solves' cost; the feasible
// ranges, some hundred solves, come with the point run on its own.
TEST(DesignComplete, ASweepsRowWithoutADesignGivesItsReasonAlone) {
  const testing::Run sweep = run_design({"--json", "Dm=1", "F=3", "Ds=0.9", "--sweep", "Te=10:11:1"});
  EXPECT_EQ(sweep.status, cli::kStatusNoDesign);
  const std::vector<nlohmann::json> rows = json_objects(sweep.out);
  ASSERT_EQ(rows.size(), 2u);
  for (const nlohmann::json& o : rows) {
    EXPECT_EQ(o["status"], "no design");
    EXPECT_TRUE(o["feasible"].empty()) << o["feasible"].dump();
    EXPECT_FALSE(o["why"].get<std::string>().empty());
  }
  const testing::Run one = run_design({"--json", "Dm=1", "F=3", "Ds=0.9", "Te=10"});
  EXPECT_EQ(json_objects(one.out).at(0)["feasible"].size(), 4u);
}

}  // namespace
}  // namespace ombrelta

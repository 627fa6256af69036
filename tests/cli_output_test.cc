// What ombrelta-design writes: JSON that a parser reads with every field, CSV with its header and
// one row per design, the readable table, and rows that cannot close kept and marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/table.h"
#include "cli_test_support.h"
#include "engine/check.h"
#include "engine/parameters.h"
#include "engine/performance.h"
#include "engine/study.h"
#include "engine/writer.h"

namespace ombrelta {
namespace {

using testing::json_objects;
using testing::lines_of;
using testing::run_design;

const std::vector<std::string> kOption1 = {"F=1", "To=45", "Ds=0.2", "Te=15"};
// Option 2 with a long focal length: G1 leaves no real offset angle, every solved field is not a
// number, and both searches of the root finder complain.
// The dialogue's solver (--solver dialogue) keeps such a row, marked.
const std::vector<std::string> kNoRealDesign = {"--solver", "dialogue", "Dm=1", "F=3", "Ds=0.1", "Te=10"};

// The CSV's columns of the antenna figures, always there: "alpha_deg,beta_deg,...".
std::string performance_columns() {
  std::string s;
  for (const std::string_view key : engine::kPerformanceKeys) {
    if (!s.empty()) s += ',';
    s += key;
  }
  return s;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(DesignOutput, JsonHasEveryFieldOfTheDesign) {
  const testing::Run run = run_design(with(kOption1, {"--json", "--unit", "m"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto objects = json_objects(run.out);
  ASSERT_EQ(objects.size(), 1u);
  const nlohmann::json& o = objects[0];
  EXPECT_EQ(o["row"], 1);
  EXPECT_EQ(o["option"], 1);
  EXPECT_EQ(o["prescribed"], nlohmann::json({"F", "THO", "DS", "THE"}));
  EXPECT_EQ(o["swept"], nlohmann::json::array());
  EXPECT_EQ(o["unit"], "m");
  EXPECT_EQ(o["angles"], "deg");
  EXPECT_EQ(o["status"], "ok");
  // The antenna's warnings: F2 inside the beam (0.1932 from its edge, worked by hand in
  // tests/antenna_figures_test.cc), and the Mizuguchi tilt of 89.95° that turns the feed's
  // cone of 15° off the subreflector, then what the compensated geometry gives there.
  ASSERT_EQ(o["warnings"].size(), 3u) << o["warnings"];
  EXPECT_EQ(o["warnings"][0], "the feed point F2 lies inside the main reflector's beam, 0.1932 m from its edge: a horn "
                              "there blocks part of the aperture");
  EXPECT_TRUE(o["warnings"][1].get<std::string>().ends_with("cannot be compensated by tilting the feed alone"));
  EXPECT_TRUE(o["warnings"][2].get<std::string>().starts_with("the compensated geometry (--compensated)"));
  EXPECT_FALSE(o.contains("check"));
  ASSERT_EQ(o["quantities"].size(), kQuantities.size());
  for (const QuantityInfo& q : kQuantities) EXPECT_TRUE(o["quantities"][std::string(q.name)].is_number()) << q.name;
  // The worked design: angles in degrees, prescribed values as typed.
  EXPECT_EQ(o["quantities"]["F"], 1);
  EXPECT_EQ(o["quantities"]["THO"], 45);
  EXPECT_NEAR(o["quantities"]["DM"].get<double>(), 1.5144, 5e-5);
  EXPECT_NEAR(o["quantities"]["THS"].get<double>(), 35.24, 5e-3);
}

TEST(DesignOutput, JsonOfADesignThatCannotCloseHasNullsAndSaysWhy) {
  const testing::Run run = run_design(with(kNoRealDesign, {"--json"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto objects = json_objects(run.out);
  ASSERT_EQ(objects.size(), 1u);
  const nlohmann::json& o = objects[0];
  EXPECT_TRUE(o["unit"].is_null());
  for (const std::string name : {"DM", "F", "DS", "THE"}) EXPECT_TRUE(o["quantities"][name].is_number()) << name;
  for (const std::string name : {"THO", "A", "C", "THS", "ECC", "DISTM", "THV", "CLR", "XCEN"}) {
    EXPECT_TRUE(o["quantities"][name].is_null()) << name;
  }
  EXPECT_EQ(o["status"], "not finite");
  // Every condition of a physical design that fails here compares a quantity that is not a
  // number: the one warning on those quantities says it all.
  EXPECT_EQ(o["warnings"], nlohmann::json({"root must be bracketed in rtflsp", "rtflsp exceed maximum iterations",
                                           "not a number: THO, A, C, THS, ECC, DISTM, THV, CLR, XCEN (the prescribed "
                                           "values close no real design)"}));
}

TEST(DesignOutput, JsonOfASweepIsOneObjectPerRow) {
  const testing::Run run =
      run_design({"--json", "--check", "F=1", "Ds=0.1", "Te=15", "--sweep", "To=40:50:2.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto objects = json_objects(run.out);
  ASSERT_EQ(objects.size(), 5u);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const nlohmann::json& o = objects[i];
    EXPECT_EQ(o["row"], i + 1);
    EXPECT_EQ(o["swept"], nlohmann::json({"THO"}));
    EXPECT_NEAR(o["quantities"]["THO"].get<double>(), 40 + 2.5 * static_cast<double>(i), 1e-4);
    const nlohmann::json& check = o["check"];
    EXPECT_EQ(check["pass"], true);
    ASSERT_EQ(check["checks"].size(), engine::kCheckCount);
    for (const nlohmann::json& c : check["checks"]) {
      for (const std::string key : {"name", "what", "test", "measure"}) EXPECT_TRUE(c[key].is_string()) << key;
      EXPECT_TRUE(c["value"].is_number());
      EXPECT_TRUE(c["limit"].is_number());
      EXPECT_EQ(c["pass"], true);
      // F2 inside the beam passes with a warning and says so; the other checks have no message.
      const bool feed_point = c["name"] == "feed_point";
      EXPECT_EQ(c.contains("warning"), feed_point);
      EXPECT_EQ(c.contains("message"), feed_point);
      if (feed_point) {
        EXPECT_EQ(c["warning"], true);
      }
    }
  }
}

TEST(DesignOutput, ALabelThatNeedsEscapingStaysReadable) {
  const std::string unit = "in \"quotes\", back\\slash and \xff";  // the last byte is no UTF-8
  const testing::Run json = run_design(with(kOption1, {"--json", "--unit", unit}));
  ASSERT_EQ(json.status, 0);
  EXPECT_EQ(json_objects(json.out)[0]["unit"], "in \"quotes\", back\\slash and \xef\xbf\xbd");
  const testing::Run csv = run_design(with(kOption1, {"--csv", "--unit", "a,\"b\""}));
  ASSERT_EQ(csv.status, 0);
  EXPECT_EQ(testing::csv_cells(lines_of(csv.out)[1])[17], "a,\"b\"") << csv.out;
}

// The column names never change with --unit: the unit has a column of its own, the same in every
// row (empty without --unit); angles are in degrees.
TEST(DesignOutput, CsvColumnsAreTheSameForEveryUnit) {
  const std::string header =
      "row,option,DM,F,THO,DS,A,C,THS,THE,ECC,DISTM,THV,CLR,XCEN,status,warnings,length_unit,solver,point,solution,"
      "solutions,branch," + performance_columns() + ",family,alpha,beta,F2_gap,horn_gap";
  for (const std::vector<std::string>& unit : {std::vector<std::string>{}, {"--unit", "mm"}, {"--unit", "m"}}) {
    const testing::Run run = run_design(with(with(kOption1, {"--csv"}), unit));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], header);
    const std::vector<std::string> row = testing::csv_cells(lines[1]);
    ASSERT_EQ(row.size(), 48u);
    EXPECT_EQ(row[43], "classical Cassegrain");
    EXPECT_EQ((std::vector<std::string>(row.begin() + 17, row.begin() + 23)),
              (std::vector<std::string>{unit.empty() ? std::string() : unit[1], "complete", "1", "1", "1", "1"}));
  }
  const testing::Run checked = run_design(with(kOption1, {"--csv", "--check"}));
  EXPECT_TRUE(testing::lines_of(checked.out)[0].ends_with(
      ",status,warnings,length_unit,solver,point,solution,solutions,branch," + performance_columns() +
      ",family,alpha,beta,F2_gap,horn_gap,check,failed"));
}

// F 800, To 30, Ds 150, Te 17: the equations close, but THS comes out below Te, ECC below 1 and
// A negative: no antenna. Every output says so, and ok is kept for physical designs.
TEST(DesignOutput, AnImpossibleDesignIsUnsoundInEveryOutput) {
  const std::vector<std::string> impossible = {"--solver", "dialogue", "F=800", "To=30", "Ds=150", "Te=17", "--unit", "mm"};
  const testing::Run json = run_design(with(impossible, {"--json"}));
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json o = json_objects(json.out)[0];
  EXPECT_EQ(o["status"], "unsound");
  ASSERT_GE(o["warnings"].size(), 3u);
  const std::string root = o["warnings"][0];
  EXPECT_TRUE(root.starts_with("Te 17° is not below THS ")) << root;
  EXPECT_TRUE(root.ends_with("°: a Cassegrain subreflector needs Te < THS")) << root;
  std::string all;
  for (const auto& w : o["warnings"]) all += w.get<std::string>() + "\n";
  EXPECT_NE(all.find(": the subreflector is no hyperboloid"), std::string::npos) << all;  // ECC below 1
  EXPECT_NE(all.find(" mm is not positive: the hyperboloid needs a positive semi-axis"), std::string::npos) << all;

  const testing::Run csv = run_design(with(impossible, {"--csv"}));
  const std::vector<std::string> row = testing::csv_cells(lines_of(csv.out)[1]);
  ASSERT_EQ(row.size(), 48u);
  EXPECT_EQ(row[15], "unsound");
  EXPECT_TRUE(row[16].starts_with(root + "; ")) << row[16];
  EXPECT_EQ(csv.err, "");  // with the data, not on standard error

  const testing::Run table = run_design(impossible);
  EXPECT_EQ(table.status, 0);
  const std::vector<std::string> err = lines_of(table.err);
  ASSERT_EQ(err.size(), 1u);  // one line beside the table, headed by the status
  EXPECT_EQ(err[0], "ombrelta-design: unsound: " + row[16]);
  EXPECT_NE(table.out.find("\nStatus: unsound\n"), std::string::npos) << table.out;

  // No antenna figures of it (ECC −37.5 gave a Mizuguchi tilt of 28.5°): said why instead.
  EXPECT_TRUE(o["performance"].is_null()) << o["performance"];
  EXPECT_EQ(o["performance_why"], std::string(engine::kNoFigures));
  for (std::size_t i = 23; i < row.size(); ++i) {
    if (i != 43) {  // but the family's name
      EXPECT_EQ(row[i], "") << "column " << i;
    }
  }
  EXPECT_EQ(table.out.find("Mizuguchi"), std::string::npos) << table.out;
  EXPECT_EQ(table.out.find("Antenna figures"), std::string::npos) << table.out;
  EXPECT_TRUE(table.out.ends_with("\nNo antenna figures: " + std::string(engine::kNoFigures) + ".\n")) << table.out;
}

// A value that is not finite is an empty field of the CSV and null in the JSON, never "nan" or
// "inf", and the warnings name it.
TEST(DesignOutput, AnInfiniteQuantityIsNullInJson) {
  cli::Request r;
  r.format = engine::Format::kJson;
  r.option = 1;
  r.solver = engine::Solver::kDialogue;
  r.params = option_spec(1).prescribed;
  r.fixed = {{Param::kF, 1}, {Param::kTHO, 45}, {Param::kDS, 0.2f}, {Param::kTHE, 15}};
  engine::Design d = engine::solve_row(r, 1);
  d.g.A = std::numeric_limits<float>::infinity();
  d.g.CLR = -std::numeric_limits<float>::infinity();
  std::string out;
  std::vector<engine::Remark> err;
  cli::make_writer(r)->row_head(1, out);
  cli::make_writer(r)->row(d, nullptr, out, err);
  EXPECT_EQ(out.find(":inf"), std::string::npos) << out;
  EXPECT_EQ(out.find(":-inf"), std::string::npos) << out;
  const nlohmann::json o = nlohmann::json::parse(out);
  EXPECT_TRUE(o["quantities"]["A"].is_null());
  EXPECT_TRUE(o["quantities"]["CLR"].is_null());
  EXPECT_EQ(o["geometry"]["hyperboloid"]["a"], nullptr);
  EXPECT_EQ(o["status"], "not finite");
  EXPECT_EQ(o["warnings"][0], "infinite: A, CLR (a division by zero in the geometry)");
  r.format = engine::Format::kCsv;
  out.clear();
  cli::make_writer(r)->row_head(1, out);
  cli::make_writer(r)->row(d, nullptr, out, err);
  const std::vector<std::string> row = testing::csv_cells(out.substr(0, out.size() - 1));
  EXPECT_EQ(row[2 + 4], "");   // A
  EXPECT_EQ(row[2 + 11], "");  // CLR
  EXPECT_EQ(out.find("inf,"), std::string::npos) << out;
}

TEST(DesignOutput, CsvHasItsHeaderAndOneRowPerDesign) {
  const testing::Run run =
      run_design({"--solver", "dialogue", "--csv", "--unit", "m", "Dm=1", "Ds=0.1", "Te=10", "--sweep", "F=1:3:1"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "row,option,DM,F,THO,DS,A,C,THS,THE,ECC,DISTM,THV,CLR,XCEN,status,warnings,length_unit,solver,point,"
            "solution,solutions,branch," + performance_columns() + ",family,alpha,beta,F2_gap,horn_gap");
  EXPECT_TRUE(lines[1].starts_with("1,2,1,1,")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("2,2,1,2,")) << lines[2];
  const std::vector<std::string> first = testing::csv_cells(lines[1]);
  EXPECT_EQ((std::vector<std::string>{first[15], first[17], first[18], first[19], first[20], first[21], first[22]}),
            (std::vector<std::string>{"ok", "m", "dialogue", "1", "1", "1", "1"}))
      << lines[1];
  EXPECT_TRUE(first[16].starts_with("the feed point F2 lies inside the main reflector's beam")) << first[16];
  // F 3: the design of the JSON test above, marked, its values not a number empty fields (and so
  // is F 2).
  EXPECT_EQ(lines[3],
            "3,2,1,3,,0.1,,,,10,,,,,,not finite,\"root must be bracketed in rtflsp; "
            "rtflsp exceed maximum iterations; not a number: THO, A, C, THS, ECC, DISTM, THV, CLR, XCEN (the "
            "prescribed values close no real design)\",m,dialogue,3,1,1,1" +
                std::string(engine::kPerformanceKeys.size(), ',') +  // no figures of a design not finite
                ",classical Cassegrain,,,,");
  EXPECT_EQ(run.err, "");  // warnings go with their row, not to standard error
}

TEST(DesignOutput, TableMarksEachQuantityPrescribedOrSolved) {
  const testing::Run run = run_design({"--solver", "dialogue", "Dm=100", "F=60", "To=45", "Te=15", "--unit", "mm"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_GE(lines.size(), 18u);
  EXPECT_EQ(lines[0], "Option 3: Dm F To Te prescribed; lengths in mm, angles in degrees");
  // After the quantities, the design's status, then the antenna figures.
  EXPECT_EQ(lines[16], "");
  EXPECT_EQ(lines[17], "Status: ok");
  EXPECT_EQ(lines[18], "");
  EXPECT_EQ(lines[19], "Antenna figures, by geometrical optics:");
  EXPECT_EQ(lines[1], "");
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    const std::string& line = lines[i + 3];
    SCOPED_TRACE(line);
    const QuantityInfo& q = kQuantities[i];
    EXPECT_TRUE(line.starts_with("  " + std::string(engine::kQuantityTexts[i].label))) << line;
    const std::string unit = q.dimension == Dimension::kAngle ? "deg " : q.dimension == Dimension::kLength ? "mm  " : "    ";
    const bool given = q.name == "DM" || q.name == "F" || q.name == "THO" || q.name == "THE";
    EXPECT_TRUE(line.ends_with("  " + unit + (given ? "  prescribed" : "  solved"))) << line;
  }
  EXPECT_NE(lines[3].find(" DM                100  mm"), std::string::npos) << lines[3];
}

// One line per design, headed by its status; in a sweep, a kind of line said once and counted.
TEST(DesignOutput, TextWarningsGoToStandardErrorOneLinePerDesign) {
  const testing::Run one = run_design(kNoRealDesign);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err,
            "ombrelta-design: not finite: root must be bracketed in rtflsp; rtflsp exceed maximum iterations; not a "
            "number: THO, A, C, THS, ECC, DISTM, THV, CLR, XCEN (the prescribed values close no real design)\n");
  // Nine digits: every float in its shortest form.
  const testing::Run sweep =
      run_design({"--solver", "dialogue", "--digits", "9", "Dm=1", "Ds=0.1", "Te=10", "--sweep", "F=1:3:1"});
  EXPECT_EQ(sweep.status, 0);
  const std::vector<std::string> err = lines_of(sweep.err);
  ASSERT_EQ(err.size(), 3u);
  EXPECT_TRUE(err[0].starts_with("ombrelta-design: row 1 (F 1): warning: the feed point F2 lies inside")) << err[0];
  EXPECT_TRUE(err[1].starts_with("ombrelta-design: row 2 (F 2): not finite: root must be bracketed")) << err[1];
  // Row 3's line is row 2's: counted, and said after the table.
  EXPECT_EQ(err[2], "ombrelta-design: not finite: the same as row 2 (F 2), with numbers of their own, for 1 more design "
                    "(2 in all)");
  const std::vector<std::string> out = lines_of(sweep.out);
  ASSERT_EQ(out.size(), 6u);  // the title, an empty line, the column names, three rows
  // Row 1 closed: ok. Its offset centre, 0.596295655 from the two searches in double and
  // 0.596295536 from the same searches in float, ends the row in its shortest form.
  EXPECT_TRUE(out[3].ends_with(testing::by_variant("0.59629565  ok", "0.59629554  ok"))) << out[3];
  EXPECT_TRUE(out[5].ends_with("nan  not finite")) << out[5];
}

}  // namespace
}  // namespace ombrelta

namespace ombrelta {
namespace {

// The table's numbers of a sweep against the CSV's of the same run, read as numbers: each the CSV's
// value to 7 significant digits (a relative half unit of the 7th digit), with no more digits than
// that; the clearance, zero but for rounding in these designs (the CSV's within 1e-15 of 0, and
// nonzero in some), written 0. The row, at 13 quantities, stays within some 230 characters.
TEST(DesignOutput, TheTableGivesSevenDigitsAndARoundingClearanceAsZero) {
  const std::vector<std::string> sweep = {"F=1", "To=45", "Te=15", "--unit", "m", "--sweep", "Ds=0.31:0.334:0.002"};
  const testing::Run table = run_design(sweep);
  const testing::Run csv = run_design(with(sweep, {"--csv"}));
  ASSERT_EQ(table.status, 0) << table.err;
  const std::vector<std::string> rows = lines_of(table.out);
  const std::vector<std::string> records = lines_of(csv.out);
  ASSERT_EQ(rows.size(), records.size() + 2);  // the title and an empty line above the header
  bool tiny_clearance = false;
  for (std::size_t k = 1; k < records.size(); ++k) {
    const std::vector<std::string> record = testing::csv_cells(records[k]);
    std::istringstream cells(rows[k + 2]);
    std::vector<std::string> shown;
    for (std::string c; cells >> c;) shown.push_back(c);
    EXPECT_LE(rows[k + 2].size(), 230u);
    ASSERT_GE(shown.size(), 1 + kQuantities.size());
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
      const std::string& text = shown[i + 1];  // after the row number
      const double want = std::stod(record[2 + i]);
      SCOPED_TRACE(std::string(kQuantities[i].name) + " " + text + " against " + record[2 + i]);
      if (kQuantities[i].name == "CLR") {
        EXPECT_LT(std::fabs(want), 1e-15);
        if (want != 0) tiny_clearance = true;
        EXPECT_EQ(text, "0");
        continue;
      }
      EXPECT_NEAR(std::stod(text), want, 5e-7 * std::fabs(want));
      // The significant digits: the mantissa's, leading zeros aside.
      std::string digits;
      for (const char c : text.substr(0, text.find('e'))) {
        if (c >= '0' && c <= '9' && (c != '0' || !digits.empty())) digits += c;
      }
      EXPECT_LE(digits.size(), 7u);
    }
  }
  EXPECT_TRUE(tiny_clearance);
  // A clearance that is a margin, not rounding, is written as it is.
  const testing::Run margin = run_design({"F=1", "To=45", "Ds=0.2", "Te=15", "CLR=0.003"});
  ASSERT_EQ(margin.status, 0) << margin.err;
  EXPECT_NE(margin.out.find(" CLR             0.003  "), std::string::npos) << margin.out;
}

}  // namespace
}  // namespace ombrelta

// What standard error says of a run's designs: a line per design headed by its status and naming
// its solution among several; in a sweep, each kind of line once, with its count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_support.h"
#include "engine/design_words.h"
#include "engine/remarks.h"

namespace ombrelta {
namespace {

using testing::csv_cells;
using testing::lines_of;
using testing::run_design;

TEST(Remarks, AKindIsTheWordAndTheTextButForItsNumbers) {
  const auto kind = [](std::string_view word, std::string text) { return engine::remark_kind({"", word, std::move(text)}); };
  EXPECT_EQ(kind("warning", "F2 lies 0.2994 m from its edge, tilted by 72.09°"),
            kind("warning", "F2 lies 1e-05 m from its edge, tilted by -7°"));
  EXPECT_EQ(kind("warning", "a clearance of -2.84e-14 mm"), "warning:a clearance of # mm");
  EXPECT_NE(kind("warning", "Te 17° is not below THS 16.13°"), kind("unsound", "Te 17° is not below THS 16.13°"));
  EXPECT_NE(kind("warning", "the feed point F2 lies inside"), kind("warning", "the horn's shadow covers 3%"));
}

TEST(Remarks, ASweepSaysEachKindOnceAndCountsTheRest) {
  // Eleven designs, each with the same two antenna warnings (F2 in the beam, the Mizuguchi tilt
  // off the subreflector) and numbers of its own: one line for the first, one count after.
  const testing::Run run = run_design({"F=1", "To=45", "Te=15", "--unit", "m", "--sweep", "Ds=0.2:0.3:0.01"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> err = lines_of(run.err);
  ASSERT_EQ(err.size(), 2u) << run.err;
  EXPECT_TRUE(err[0].starts_with("ombrelta-design: point 1 (Ds 0.2): warning: the feed point F2 lies inside")) << err[0];
  EXPECT_EQ(err[1], "ombrelta-design: warning: the same as point 1 (Ds 0.2), with numbers of their own, for 10 more "
                    "designs (11 in all)");
  // The table gives each design's status all the same.
  const std::vector<std::string> out = lines_of(run.out);
  ASSERT_EQ(out.size(), 14u);
  for (std::size_t i = 3; i < out.size(); ++i) EXPECT_TRUE(out[i].ends_with("  ok")) << out[i];
}

TEST(Remarks, EachLineOfASolutionAmongSeveralNamesIt) {
  const testing::Run one = run_design({"F=1", "To=45", "Ds=0.33", "Te=15", "--unit", "m"});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::vector<std::string> err = lines_of(one.err);
  ASSERT_EQ(err.size(), 2u) << one.err;
  EXPECT_TRUE(err[0].starts_with("ombrelta-design: solution 1 of 2: warning: the feed point F2")) << err[0];
  EXPECT_TRUE(err[1].starts_with("ombrelta-design: solution 2 of 2: warning: the feed point F2")) << err[1];
  const testing::Run sweep = run_design({"F=1", "To=45", "Te=15", "--sweep", "Ds=0.33:0.332:0.002"});
  EXPECT_TRUE(sweep.err.starts_with("ombrelta-design: point 1 (Ds 0.33), solution 1 of 2: warning: ")) << sweep.err;
}

TEST(Remarks, NoDesignIsSaidInAnEngineersWordsOnce) {
  // Ds above the fold's 0.3347: no angle THS closes the relations at all.
  const std::string words(engine::kNoAntennaHasThese);
  const testing::Run one = run_design({"F=1", "To=45", "Te=15", "Ds=0.36"});
  EXPECT_EQ(one.status, 4);  // no design
  EXPECT_EQ(one.err, "");  // the table says it
  EXPECT_EQ(lines_of(one.out).at(2), "no design: " + words);
  EXPECT_EQ(one.out.find("THS in (0, 90 deg)"), std::string::npos) << one.out;
  const testing::Run sweep = run_design({"F=1", "To=45", "Te=15", "--sweep", "Ds=0.336:0.34:0.002"});
  EXPECT_EQ(sweep.err, "ombrelta-design: point 1 (Ds 0.336): no design: " + words +
                           "\nombrelta-design: no design: the same as point 1 (Ds 0.336), with numbers of their own, "
                           "for 2 more points (3 in all)\n");
  const testing::Run json = run_design({"F=1", "To=45", "Te=15", "Ds=0.36", "--json"});
  EXPECT_EQ(testing::json_objects(json.out).at(0)["why"], words);
}

// "N of M designs fail a check": M the designs made, as the CSV counts them, a point with none
// left out.
TEST(Remarks, TheChecksCountIsOfDesignsNotPoints) {
  const std::vector<std::string> args = {"F=1", "To=45", "Te=15", "--sweep", "Ds=0.326:0.34:0.002", "--check"};
  std::vector<std::string> csv_args = args;
  csv_args.emplace_back("--csv");
  const testing::Run csv = run_design(csv_args);
  const std::vector<std::string> rows = lines_of(csv.out);
  std::size_t designs = 0;
  std::size_t points = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    ++points;
    if (csv_cells(rows[i]).at(15) != "no design") ++designs;
  }
  ASSERT_LT(designs, points);  // points with no design among them
  const testing::Run table = run_design(args);
  EXPECT_TRUE(table.out.ends_with(" of " + std::to_string(designs) + " designs fail a check.\n")) << table.out;
}

}  // namespace
}  // namespace ombrelta

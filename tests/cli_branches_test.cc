// Solution branches along a sweep or a grid: a branch keeps its number where another appears
// beside it, in every output and in the plots, whatever the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "cli_picture_support.h"
#include "cli_test_support.h"
#include "engine/branches.h"

namespace ombrelta {
namespace {

using testing::csv_cells;
using testing::lines_of;
using testing::run_design;

// A design standing for a solution: only its lengths and angles matter to the matching.
engine::BranchKey key(double dm, double ths_like) { return {dm, 1, 0.785, 0.3, ths_like, 0.2}; }

cli::Request sweep_request(std::int32_t rows, std::int32_t second_rows = 0) {
  cli::Request r;
  r.sweeps.push_back(engine::SweepAxis{Param::kDS, 0, 1, 1, rows});
  if (second_rows > 0) r.sweeps.push_back(engine::SweepAxis{Param::kTHO, 0, 1, 1, second_rows});
  return r;
}

TEST(Branches, ABranchKeepsItsNumberWhereAnotherAppearsAndAcrossAGap) {
  engine::BranchNumbering n(sweep_request(6));
  EXPECT_EQ(n.next(1, std::vector{key(1.0, 0.40)}), std::vector<int>({1}));
  // A new solution below the first in THS: listed first, numbered 2.
  EXPECT_EQ(n.next(2, std::vector{key(0.70, 0.28), key(0.98, 0.40)}), std::vector<int>({2, 1}));
  EXPECT_EQ(n.next(3, std::vector{key(0.72, 0.29), key(0.96, 0.39)}), std::vector<int>({2, 1}));
  // Branch 2 ends: the one left is the continuation of branch 1, the nearer.
  EXPECT_EQ(n.next(4, std::vector{key(0.95, 0.38)}), std::vector<int>({1}));
  EXPECT_EQ(n.next(5, std::vector<engine::BranchKey>{}), std::vector<int>());
  // After a point with no design, the last point that had some: branch 1 goes on, and a design
  // beside it starts a number never given before.
  EXPECT_EQ(n.next(6, std::vector{key(0.60, 0.25), key(0.94, 0.38)}), std::vector<int>({3, 1}));
}

TEST(Branches, AGridMatchesOneRowBackThenAlongItsRow) {
  // Two rows of three points (the second axis the fastest). Row 1: one branch, a second from
  // point 2. Row 2 matches each point to the one above it: both branches keep their numbers,
  // and a solution there that has no match above (point 4's second) takes the in-row one's
  // number when that is free, else a new one.
  engine::BranchNumbering n(sweep_request(2, 3));
  EXPECT_EQ(n.next(1, std::vector{key(1.0, 0.40)}), std::vector<int>({1}));
  EXPECT_EQ(n.next(2, std::vector{key(0.70, 0.28), key(0.98, 0.40)}), std::vector<int>({2, 1}));
  EXPECT_EQ(n.next(3, std::vector{key(0.72, 0.29), key(0.96, 0.39)}), std::vector<int>({2, 1}));
  EXPECT_EQ(n.next(4, std::vector{key(0.69, 0.27), key(1.01, 0.41)}), std::vector<int>({3, 1}));
  EXPECT_EQ(n.next(5, std::vector{key(0.71, 0.28), key(0.99, 0.40)}), std::vector<int>({2, 1}));
  EXPECT_EQ(n.next(6, std::vector{key(0.73, 0.29), key(0.97, 0.39)}), std::vector<int>({2, 1}));
}

// A row longer than kBranchRowMemory is not kept: its first point matches the row before's first,
// and the others their row's previous point alone.
TEST(Branches, ARowTooLongToKeepMatchesAcrossRowsAtItsStart) {
  const auto fast = static_cast<std::int32_t>(engine::kBranchRowMemory + 1);
  engine::BranchNumbering n(sweep_request(2, fast));
  for (std::int64_t p = 1; p <= fast; ++p) {
    ASSERT_EQ(n.next(p, std::vector{key(1.0, 0.40)}), std::vector<int>({1})) << p;
  }
  EXPECT_EQ(n.next(fast + 1, std::vector{key(0.70, 0.28), key(1.0, 0.40)}), std::vector<int>({2, 1}));
  EXPECT_EQ(n.next(fast + 2, std::vector{key(0.71, 0.28), key(1.0, 0.40)}), std::vector<int>({2, 1}));
}

TEST(Branches, TheDialoguesDesignsAreAllOneBranch) {
  cli::Request r = sweep_request(3);
  r.solver = engine::Solver::kDialogue;
  engine::BranchNumbering n(r);
  const double nan = std::nan("");
  for (std::int64_t p = 1; p <= 3; ++p) EXPECT_EQ(n.next(p, std::vector{key(nan, nan)}), std::vector<int>({1}));
}

// The sweep of the fold: one design up to Ds 0.326; from 0.328 a second (THS 16.43°, DM 0.679,
// ECC 21.7) below the first in THS, while the first goes on (DM 0.957); none beyond 0.334.
const std::vector<std::string> kFold = {"F=1", "To=45", "Te=15", "--unit", "m", "--sweep", "Ds=0.2:0.34:0.002"};

struct Row {
  int branch = 0;
  double ds = 0;
  double dm = 0;
  double ths = 0;
};

std::vector<Row> csv_rows(const std::string& out) {
  const std::vector<std::string> lines = lines_of(out);
  const std::vector<std::string> head = csv_cells(lines.at(0));
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < head.size(); ++i) at[head[i]] = i;
  std::vector<Row> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> c = csv_cells(lines[i]);
    if (c.at(at.at("status")) == "no design") {
      EXPECT_EQ(c.at(at.at("branch")), "");
      continue;
    }
    rows.push_back({std::stoi(c.at(at.at("branch"))), std::stod(c.at(at.at("DS"))), std::stod(c.at(at.at("DM"))),
                    std::stod(c.at(at.at("THS")))});
  }
  return rows;
}

TEST(Branches, TheFoldsContinuingBranchKeepsNumberOneInTheCsv) {
  std::vector<std::string> args = kFold;
  args.emplace_back("--csv");
  const testing::Run run = run_design(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Row> rows = csv_rows(run.out);
  bool seen_new = false;
  for (const Row& r : rows) {
    if (std::fabs(r.ds - 0.328) > 1e-9) continue;
    if (r.ths < 20) {
      EXPECT_EQ(r.branch, 2) << "the new branch, THS " << r.ths;
      EXPECT_NEAR(r.dm, 0.679, 1e-3);
      seen_new = true;
    } else {
      EXPECT_EQ(r.branch, 1) << "the branch that goes on, THS " << r.ths;
      EXPECT_NEAR(r.dm, 0.957, 1e-3);
    }
  }
  EXPECT_TRUE(seen_new);
  // Along each branch DM moves by a few hundredths a step; the false cliff was 0.3.
  std::map<int, Row> last;
  for (const Row& r : rows) {
    if (last.contains(r.branch)) {
      EXPECT_LT(std::fabs(r.dm - last[r.branch].dm), 0.06) << "Ds " << r.ds;
    }
    last[r.branch] = r;
  }
  EXPECT_EQ(last.size(), 2u);
}

TEST(Branches, TheJsonCarriesTheBranchOfEachDesign) {
  std::vector<std::string> args = kFold;
  args.emplace_back("--json");
  const testing::Run run = run_design(args);
  ASSERT_EQ(run.status, 0) << run.err;
  int twos = 0;
  for (const nlohmann::json& o : testing::json_objects(run.out)) {
    if (o["solutions"] == 0) {
      EXPECT_FALSE(o.contains("branch"));
      continue;
    }
    // The branch of THS below 20° is 2 (the new), the other 1.
    EXPECT_EQ(o["branch"], o["quantities"]["THS"].get<double>() < 20 ? 2 : 1) << o["quantities"];
    if (o["branch"] == 2) ++twos;
  }
  EXPECT_EQ(twos, 4);  // Ds 0.328 to 0.334
  const testing::Run dialogue = run_design({"--solver", "dialogue", "F=1", "To=45", "Te=15", "--sweep",
                                            "Ds=0.2:0.3:0.05", "--json"});
  for (const nlohmann::json& o : testing::json_objects(dialogue.out)) EXPECT_FALSE(o.contains("branch"));
}

TEST(Branches, ThePlotDrawsOneSeriesPerBranchWithoutACliff) {
  const testing::ScratchDir dir;
  std::vector<std::string> args = kFold;
  args.insert(args.end(), {"--svg", dir.file("fold.svg")});
  ASSERT_EQ(run_design(args).status, 0);
  std::map<std::string, testing::Series> series;
  for (auto& [id, s] : testing::svg_series(testing::read_file(dir.file("fold.svg")))) series[id] = s;
  ASSERT_TRUE(series.contains("series-DM"));
  ASSERT_TRUE(series.contains("series-DM-branch-2"));
  // Branch 1's DM falls all along the sweep: one run, its pixel y growing downwards.
  const testing::Series& one = series["series-DM"];
  ASSERT_EQ(one.runs.size(), 1u);
  for (std::size_t i = 1; i < one.runs[0].size(); ++i) EXPECT_GE(one.runs[0][i].second, one.runs[0][i - 1].second);
  // Branch 2 from Ds 0.328 to 0.334: four points, at the right of the plot.
  EXPECT_EQ(series["series-DM-branch-2"].runs.size(), 1u);
  EXPECT_EQ(series["series-DM-branch-2"].runs[0].size(), 4u);
}

// The branches are numbered in row order as the rows are written: the same on one thread and on
// several, across blocks of rows (kBlockRows) and across the rows of a grid.
TEST(Branches, TheSameBytesOnOneThreadAndOnMany) {
  const testing::ScratchDir dir;
  for (const std::vector<std::string>& grid :
       {std::vector<std::string>{"F=1", "Te=15", "--sweep", "Ds=0.2:0.34:0.001", "--sweep", "To=44:45:1"},
        std::vector<std::string>{"F=1", "To=45", "Te=15", "--sweep", "Ds=0.2:0.34:0.001"}}) {
    for (const char* format : {"--csv", "--json", ""}) {
      std::vector<std::string> base = grid;
      if (*format != '\0') base.emplace_back(format);
      std::vector<std::string> one = base;
      one.insert(one.end(), {"--jobs", "1", "--svg", dir.file("one.svg")});
      std::vector<std::string> many = base;
      many.insert(many.end(), {"--jobs", "4", "--svg", dir.file("many.svg")});
      const testing::Run a = run_design(one);
      const testing::Run b = run_design(many);
      ASSERT_EQ(a.status, 0) << a.err;
      EXPECT_EQ(a.out, b.out) << format;
      EXPECT_EQ(a.err, b.err);
      EXPECT_EQ(testing::read_file(dir.file("one.svg")), testing::read_file(dir.file("many.svg")));
    }
  }
}

TEST(Branches, AcrossTheRowsOfAGridTheContinuingBranchIsOne) {
  // Ds the slower axis, To the fastest. Two designs at the first point (To 44°, Ds 0.32), numbered
  // by THS; the one of larger DM goes on across the whole grid, where the other comes and goes:
  // it keeps its number at every point.
  const testing::Run run =
      run_design({"F=1", "Te=15", "--sweep", "Ds=0.32:0.334:0.002", "--sweep", "To=44:46:0.5", "--csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<std::string, std::vector<std::string>> cells_of;
  const std::vector<std::string> lines = lines_of(run.out);
  const std::vector<std::string> head = csv_cells(lines.at(0));
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < head.size(); ++i) at[head[i]] = i;
  std::map<std::string, std::pair<double, int>> largest;  // per point: the largest DM and its branch
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> c = csv_cells(lines[i]);
    if (c.at(at.at("status")) == "no design") continue;
    const double dm = std::stod(c.at(at.at("DM")));
    auto& [best, branch] = largest[c.at(at.at("point"))];
    if (dm > best) {
      best = dm;
      branch = std::stoi(c.at(at.at("branch")));
    }
  }
  ASSERT_GT(largest.size(), 20u);
  const int number = largest.at("1").second;
  for (const auto& [point, best] : largest) EXPECT_EQ(best.second, number) << "point " << point;
}

}  // namespace
}  // namespace ombrelta

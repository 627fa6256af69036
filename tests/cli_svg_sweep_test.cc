// --svg with --sweep: one series per solved quantity, gaps where rows are not finite, rings on
// rows whose root search warned, a grid's curves thinned to at most a dozen and said so, a long
// sweep kept to a bounded number of points, and plots a renderer draws without warnings and
// without overlapping texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cli/parameters.h"
#include "cli/plot.h"
#include "cli_picture_support.h"
#include "cli_test_support.h"

namespace ombrelta {
namespace {

using testing::ScratchDir;

struct Plotted {
  int status = -1;
  std::string err;
  std::string csv;  // the rows, from the same run
  std::string svg;
};

Plotted plot(std::vector<std::string> args, const ScratchDir& dir) {
  const std::string file = dir.file("plot.svg");
  args.insert(args.end(), {"--csv", "--svg", file});
  const testing::Run run = testing::run_design(args);
  return Plotted{run.status, run.err, run.out, testing::read_file(file)};
}

// The CSV's rows, each its fields.
std::vector<std::vector<std::string>> csv_rows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : testing::lines_of(csv)) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t comma; (comma = line.find(',', at)) != std::string::npos; at = comma + 1) {
      fields.push_back(line.substr(at, comma - at));
    }
    fields.push_back(line.substr(at));
    rows.push_back(std::move(fields));
  }
  return rows;
}

// Option 1 over feed angles through zero: THE = 0 makes A, C, DISTM and CLR not a number (0/0)
// in the middle row, while the other solved quantities stay finite.
const std::vector<std::string> kThroughZero = {"F=1", "To=45", "Ds=0.2", "--sweep", "Te=-10:10:5"};

TEST(SweepPlot, OneSeriesPerSolvedQuantityWithGapsWhereRowsAreNotFinite) {
  ScratchDir dir;
  const Plotted p = plot(kThroughZero, dir);
  ASSERT_EQ(p.status, 0) << p.err;
  const auto rows = csv_rows(p.csv);
  ASSERT_EQ(rows.size(), 6u);  // the header and five rows
  const auto series = testing::svg_series(p.svg);

  std::set<std::string> ids;
  for (const auto& [id, s] : series) ids.insert(id);
  std::set<std::string> solved;
  for (std::size_t q = 0; q < kQuantities.size(); ++q) {
    if (!cli::prescribed(1, kQuantities[q].field)) solved.insert("series-" + std::string(kQuantities[q].name));
  }
  EXPECT_EQ(ids, solved);
  EXPECT_EQ(ids.size(), 9u);

  for (const auto& [id, s] : series) {
    SCOPED_TRACE(id);
    // The CSV column of this quantity, and the runs of rows in which it is finite.
    const std::string name = id.substr(7);
    const auto column = static_cast<std::size_t>(
        std::find_if(rows[0].begin(), rows[0].end(), [&](const std::string& h) { return h == name || h.starts_with(name + " ["); }) -
        rows[0].begin());
    ASSERT_LT(column, rows[0].size());
    std::vector<std::size_t> want;  // lengths of the runs
    std::size_t run = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      if (rows[r][column].find("nan") == std::string::npos && rows[r][column].find("inf") == std::string::npos) {
        ++run;
      } else if (run > 0) {
        want.push_back(run);
        run = 0;
      }
    }
    if (run > 0) want.push_back(run);
    std::vector<std::size_t> got;
    for (const auto& r : s.runs) got.push_back(r.size());
    EXPECT_EQ(got, want);
    // Along the shared x axis, in row order.
    double last = -1;
    for (const auto& r : s.runs) {
      for (const auto& [x, y] : r) {
        EXPECT_GT(x, last);
        last = x;
      }
    }
  }
  // The middle row's feed angle of zero leaves exactly these four with a gap.
  for (const std::string name : {"A", "C", "DISTM", "CLR"}) {
    const auto it = std::find_if(series.begin(), series.end(), [&](const auto& s) { return s.first == "series-" + name; });
    ASSERT_NE(it, series.end());
    EXPECT_EQ(it->second.runs.size(), 2u) << name;
  }
}

TEST(SweepPlot, RowsWhoseRootSearchWarnedAreRinged) {
  // Option 3 with small main reflectors: below Dm 25 the half angle THS lies under the 10° where
  // the search starts, and the root finder complains on each of those four rows.
  ScratchDir dir;
  const Plotted p = plot({"F=60", "To=45", "Te=15", "--sweep", "Dm=5:100:5"}, dir);
  ASSERT_EQ(p.status, 0);
  std::size_t warned = 0;
  for (const auto& row : csv_rows(p.csv)) warned += row.size() > 14 && row[15] == "warning" ? 1 : 0;
  ASSERT_EQ(warned, 4u);
  std::size_t rings = 0;
  for (std::size_t at = 0; (at = p.svg.find("r=\"3.6\" fill=\"none\"", at)) != std::string::npos; ++at) ++rings;
  EXPECT_EQ(rings, warned * 9);  // on every one of the nine plots
}

TEST(SweepPlot, AGridHasOneCurvePerValueOfItsSecondParameterAtMostTwelve) {
  struct Case {
    std::vector<std::string> args;
    std::size_t values;  // of the second parameter
    std::vector<std::string> legend;  // some of the values the legend must name
  };
  const Case cases[] = {
      {{"F=1", "Ds=0.1", "--sweep", "To=30:60:5", "--sweep", "Te=8:20:3"}, 5, {"8", "11", "14", "17", "20"}},
      {{"Dm=1", "Ds=0.1", "--sweep", "F=0.5:3:0.05", "--sweep", "Te=8:20:0.5"}, 25, {"8", "20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ScratchDir dir;
    const Plotted p = plot(c.args, dir);
    ASSERT_EQ(p.err.find("cannot"), std::string::npos) << p.err;
    const std::size_t curves = std::min<std::size_t>(c.values, cli::kMaxCurves);
    std::set<std::string> ids;
    for (const auto& [id, s] : testing::svg_series(p.svg)) ids.insert(id);
    EXPECT_EQ(ids.size(), 9 * curves);
    EXPECT_TRUE(ids.contains("series-DM-1") || ids.contains("series-THO-1"));
    EXPECT_TRUE(ids.contains("series-XCEN-" + std::to_string(curves)));
    EXPECT_FALSE(ids.contains("series-XCEN-" + std::to_string(curves + 1)));
    for (const std::string& v : c.legend) EXPECT_NE(p.svg.find(">" + v + "</text>"), std::string::npos) << v;
    const std::string thinned = "Showing 12 of the " + std::to_string(c.values) + " values of Te";
    EXPECT_EQ(p.svg.find(thinned) != std::string::npos, c.values > cli::kMaxCurves);
    // The feed angle enters neither G1 and G2, which fix THS and the offset or the diameter, nor
    // G6 (THV) nor the offset centre: four plots whose curves lie one over the other.
    std::size_t same = 0;
    for (std::size_t at = 0; (at = p.svg.find(">the same for every value of Te<", at)) != std::string::npos; ++at) ++same;
    EXPECT_EQ(same, 4u);
  }
}

TEST(SweepPlot, ALongSweepIsDrawnThroughABoundedNumberOfPoints) {
  // 30001 rows of option 1: each curve is drawn through at most two points per stretch of rows.
  ScratchDir dir;
  const std::string file = dir.file("long.svg");
  const testing::Run run = testing::run_design({"F=1", "Ds=0.2", "Te=15", "--sweep", "To=30:60:0.001", "--svg", file});
  ASSERT_EQ(run.status, 0);
  const std::string svg = testing::read_file(file);
  const auto series = testing::svg_series(svg);
  ASSERT_EQ(series.size(), 9u);
  for (const auto& [id, s] : series) {
    SCOPED_TRACE(id);
    ASSERT_EQ(s.runs.size(), 1u);
    EXPECT_GE(s.runs[0].size(), static_cast<std::size_t>(cli::kMaxPoints));
    EXPECT_LE(s.runs[0].size(), static_cast<std::size_t>(2 * cli::kMaxPoints));
  }
  EXPECT_LT(svg.size(), 600'000u);
}

TEST(SweepPlot, ASweepWithoutRowsSaysSo) {
  ScratchDir dir;
  const Plotted p = plot({"F=1", "Ds=0.2", "Te=15", "--sweep", "To=60:30:10"}, dir);
  EXPECT_EQ(p.status, 0);
  EXPECT_NE(p.svg.find("The sweep gives no designs"), std::string::npos);
  EXPECT_TRUE(testing::svg_series(p.svg).empty());
}

TEST(SweepPlot, IsWellFormedAndARendererDrawsItWithoutOverlappingTexts) {
  ASSERT_TRUE(testing::have_tool("xmllint")) << testing::missing_tool("xmllint", "libxml2-utils");
  ASSERT_TRUE(testing::have_tool("rsvg-convert")) << testing::missing_tool("rsvg-convert", "librsvg2-bin");
  const std::vector<std::vector<std::string>> runs = {
      {"F=1", "Ds=0.1", "Te=15", "--sweep", "To=30:60:1", "--unit", "m"},
      kThroughZero,
      {"Dm=1", "Ds=0.1", "--sweep", "F=0.5:3:0.05", "--sweep", "Te=8:20:0.5"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ScratchDir dir;
    const Plotted p = plot(args, dir);
    const testing::Run lint = testing::run_tool("xmllint", {"--noout", dir.file("plot.svg")});
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_EQ(lint.err, "");
    EXPECT_GT(testing::render(p.svg, dir, "page").width, 0);
    testing::expect_no_text_overlaps(p.svg, dir);
  }
}

}  // namespace
}  // namespace ombrelta

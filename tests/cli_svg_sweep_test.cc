// --svg with --sweep: one series per solved quantity, gaps where rows are not finite or not
// physical, rings on rows whose root search warned, a length that is zero but for rounding drawn
// as zero, a grid's curves thinned to at most a dozen, told apart and said so, a long sweep kept
// to a bounded number of points, ticks that end for any range, and plots a renderer draws without
// warnings and without overlapping texts.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "cli_picture_support.h"
#include "cli_test_support.h"
#include "engine/parameters.h"
#include "engine/plot.h"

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

// Whether a CSV row is a physical design: every quantity a number; DM, F, DS, A, C, DISTM
// positive; ECC above 1; 0 < THE < THS < THO; THO + THS below 180°.
bool physical_row(const std::vector<std::string>& header, const std::vector<std::string>& row) {
  const auto value = [&](const std::string& name) {
    const auto at = std::find_if(header.begin(), header.end(),
                                 [&](const std::string& h) { return h == name || h.starts_with(name + " ["); });
    const std::string& field = row.at(static_cast<std::size_t>(at - header.begin()));
    return field.find("nan") != std::string::npos || field.empty() ? std::nan("") : std::stod(field);
  };
  for (const std::string name : {"DM", "F", "THO", "DS", "A", "C", "THS", "THE", "ECC", "DISTM", "THV", "CLR", "XCEN"}) {
    if (!std::isfinite(value(name))) return false;
  }
  return value("DM") > 0 && value("F") > 0 && value("DS") > 0 && value("A") > 0 && value("C") > 0 &&
         value("DISTM") > 0 && value("ECC") > 1 && value("THE") > 0 && value("THE") < value("THS") &&
         value("THS") < value("THO") && value("THO") + value("THS") < 180;
}

// Option 1 over feed angles on both sides of THS, 35.24°: at 5° the feed would stand behind the
// main reflector (DISTM −0.113), at 40° the feed angle is above THS; the rows between are drawn.
const std::vector<std::string> kAcrossTheDomain = {"F=1", "To=45", "Ds=0.2", "--sweep", "Te=5:40:5"};

TEST(SweepPlot, OneSeriesPerSolvedQuantityWithGapsWhereRowsAreNotPhysical) {
  ScratchDir dir;
  const Plotted p = plot(kAcrossTheDomain, dir);
  ASSERT_EQ(p.status, 0) << p.err;
  const auto rows = csv_rows(p.csv);
  ASSERT_EQ(rows.size(), 9u);  // the header and eight rows
  const auto series = testing::svg_series(p.svg);
  EXPECT_NE(p.svg.find(">2 rows are not physical"), std::string::npos);

  std::set<std::string> ids;
  for (const auto& [id, s] : series) ids.insert(id);
  std::set<std::string> solved;
  for (std::size_t q = 0; q < kQuantities.size(); ++q) {
    const auto& four = option_spec(1).prescribed;  // F To Ds Te
    const bool given = std::any_of(four.begin(), four.end(), [q](Param given_param) { return param_info(given_param).field == kQuantities[q].field; });
    if (!given) solved.insert("series-" + std::string(kQuantities[q].name));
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
      if (physical_row(rows[0], rows[r])) {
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
  for (const auto& [id, s] : series) {
    ASSERT_EQ(s.runs.size(), 1u) << id;
    EXPECT_EQ(s.runs[0].size(), 6u) << id;  // 10° to 35°
  }
}

// Option 2 over focal lengths, one curve per feed angle: the longer focal lengths close no design
// (G1 has no offset angle) and at F 1.5 the widest feed gives a negative a; the ECC of such rows,
// drawn, would spike the panel to ±20. Each curve has a point for each physical row alone.
// With inputs for the antenna figures, panels of the figures they give follow the quantities';
// each a series over the physical rows, as the quantities' are. Without inputs, none (above).
TEST(SweepPlot, TheAntennaFiguresGetPanelsWhenAnInputIsGiven) {
  ScratchDir dir;
  std::vector<std::string> args = kAcrossTheDomain;
  args.insert(args.end(), {"--feed-taper", "-10", "--wavelength", "0.025"});
  const Plotted p = plot(args, dir);
  ASSERT_EQ(p.status, 0) << p.err;
  std::set<std::string> ids;
  for (const auto& [id, s] : testing::svg_series(p.svg)) {
    ids.insert(id);
    ASSERT_EQ(s.runs.size(), 1u) << id;
    EXPECT_EQ(s.runs[0].size(), 6u) << id;  // 10° to 35°, as the quantities
  }
  for (const std::string figure : {"Ds_wavelengths", "spillover_efficiency", "illumination_efficiency",
                                   "aperture_efficiency", "gain_dBi", "cross_polar_peak_dB",
                                   "cross_polar_integrated_dB"}) {
    EXPECT_EQ(ids.count("series-" + figure), 1u) << figure;
  }
  EXPECT_EQ(ids.count("series-horn_blocked_fraction"), 0u);  // no horn given
  EXPECT_EQ(ids.size(), 9u + 7u);
}

TEST(SweepPlot, AGridDrawsThePhysicalRowsOfEachCurveAlone) {
  ScratchDir dir;
  const Plotted p = plot({"Dm=1", "Ds=0.1", "--sweep", "F=0.5:3:0.25", "--sweep", "Te=8:20:6"}, dir);
  ASSERT_EQ(p.status, 0) << p.err;
  const auto rows = csv_rows(p.csv);
  ASSERT_EQ(rows.size(), 1u + 11 * 3);
  std::vector<std::size_t> physical(3, 0);  // per feed angle
  std::size_t not_physical = 0;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    if (physical_row(rows[0], rows[r])) {
      ++physical[(r - 1) % 3];
    } else {
      ++not_physical;
    }
  }
  ASSERT_GT(not_physical, 0u);
  EXPECT_NE(p.svg.find(">" + std::to_string(not_physical) + " rows are not physical"), std::string::npos);
  for (const auto& [id, s] : testing::svg_series(p.svg)) {
    SCOPED_TRACE(id);
    const std::size_t curve = static_cast<std::size_t>(std::stoi(id.substr(id.rfind('-') + 1))) - 1;
    std::size_t points = 0;
    for (const auto& run : s.runs) points += run.size();
    EXPECT_EQ(points, physical.at(curve));
  }
}

TEST(SweepPlot, RowsWhoseRootSearchWarnedAreRinged) {
  // Option 2 with short focal lengths: on the three shortest the root finder complains, and the
  // designs it gives are physical all the same.
  ScratchDir dir;
  const Plotted p = plot({"--solver", "dialogue", "Dm=1", "Ds=0.1", "Te=12", "--sweep", "F=0.3:1.2:0.1"}, dir);
  ASSERT_EQ(p.status, 0);
  std::size_t warned = 0;
  const auto rows = csv_rows(p.csv);
  for (const auto& row : rows) {
    if (row.size() > 15 && row[15] == "warning") {
      EXPECT_TRUE(physical_row(rows[0], row));
      ++warned;
    }
  }
  ASSERT_EQ(warned, 3u);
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
    const std::size_t curves = std::min<std::size_t>(c.values, engine::kMaxCurves);
    std::set<std::string> ids;
    for (const auto& [id, s] : testing::svg_series(p.svg)) ids.insert(id);
    EXPECT_EQ(ids.size(), 9 * curves);
    EXPECT_TRUE(ids.contains("series-DM-1") || ids.contains("series-THO-1"));
    EXPECT_TRUE(ids.contains("series-XCEN-" + std::to_string(curves)));
    EXPECT_FALSE(ids.contains("series-XCEN-" + std::to_string(curves + 1)));
    for (const std::string& v : c.legend) EXPECT_NE(p.svg.find(">" + v + "</text>"), std::string::npos) << v;
    const std::string thinned = "Showing 12 of the " + std::to_string(c.values) + " values of Te";
    EXPECT_EQ(p.svg.find(thinned) != std::string::npos, c.values > engine::kMaxCurves);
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
    EXPECT_GE(s.runs[0].size(), static_cast<std::size_t>(engine::kMaxPoints));
    EXPECT_LE(s.runs[0].size(), static_cast<std::size_t>(2 * engine::kMaxPoints));
  }
  EXPECT_LT(svg.size(), 600'000u);
}

// Option 1 over offset angles: CLR is zero by construction (G2 closes the clearance), and what is
// written is the rounding of two terms of the size of F, some 1e-7; drawn to the panel's height,
// that noise would look like a real variation. The other lengths vary for real.
TEST(SweepPlot, ALengthThatIsZeroButForRoundingIsDrawnAsZero) {
  ScratchDir dir;
  const Plotted p = plot({"F=1", "Ds=0.1", "Te=15", "--sweep", "To=30:60:1"}, dir);
  ASSERT_EQ(p.status, 0);
  const auto series = testing::svg_series(p.svg);
  const auto heights = [&](const std::string& id) {
    std::set<double> ys;
    for (const auto& [name, s] : series) {
      if (name != id) continue;
      for (const auto& run : s.runs) {
        for (const auto& [x, y] : run) ys.insert(y);
      }
    }
    return ys;
  };
  EXPECT_EQ(heights("series-CLR").size(), 1u);
  EXPECT_GT(heights("series-A").size(), 10u);
  EXPECT_NE(p.svg.find("of zero, rounding beside designs of size "), std::string::npos);
  std::size_t notes = 0;
  for (std::size_t at = 0; (at = p.svg.find("of zero, rounding beside designs", at)) != std::string::npos; ++at) ++notes;
  EXPECT_EQ(notes, 1u);
}

// Okabe and Ito's colours for readers with any colour vision (their yellow and black aside), as
// published: each curve of a grid is one of them, solid for the first six and dashed beyond, no
// two alike.
TEST(SweepPlot, TheCurvesOfAGridAreToldApart) {
  const std::set<std::string> okabe_ito = {"#0072B2", "#E69F00", "#009E73", "#D55E00", "#CC79A7", "#56B4E9"};
  std::set<std::pair<std::string, std::string>> styles;
  for (std::size_t k = 0; k < static_cast<std::size_t>(engine::kMaxCurves); ++k) {
    const engine::CurveStyle style = engine::curve_style(k);
    EXPECT_TRUE(okabe_ito.contains(std::string(style.colour))) << k;
    EXPECT_EQ(style.dash.empty(), k < 6) << k;
    styles.emplace(style.colour, style.dash);
  }
  EXPECT_EQ(styles.size(), static_cast<std::size_t>(engine::kMaxCurves));
  // Two neighbouring curves never share a colour.
  for (std::size_t k = 0; k + 1 < static_cast<std::size_t>(engine::kMaxCurves); ++k) {
    EXPECT_NE(engine::curve_style(k).colour, engine::curve_style(k + 1).colour);
  }
  // In a plot: the seventh curve is dashed.
  ScratchDir dir;
  const Plotted p = plot({"Dm=1", "Ds=0.1", "--sweep", "F=0.5:3:0.05", "--sweep", "Te=8:20:0.5"}, dir);
  const std::size_t seventh = p.svg.find("<g id=\"series-A-7\"");
  ASSERT_NE(seventh, std::string::npos);
  const std::string body = p.svg.substr(seventh, p.svg.find("</g>", seventh) - seventh);
  EXPECT_NE(body.find("stroke-dasharray=\"7,3\""), std::string::npos) << body;
}

struct TickCase {
  double lo, hi;
  bool widen;
  int intervals;
};

// The tick rule ends for any range, with at most `intervals` + 1 finite ticks in order within
// the range drawn: ranges that are not finite, that reach the largest doubles, that lie within
// rounding of their values, or are empty.
TEST(SweepPlot, TheTickRuleEndsForAnyRange) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kMax = std::numeric_limits<double>::max();
  const TickCase cases[] = {
      {0.7e38, kInf, false, 10},          // a sweep whose last value overflowed
      {-kInf, kInf, true, 4},
      {std::nan(""), 1, true, 4},
      {-kMax, kMax, true, 4},             // the span overflows
      {-kMax, kMax, false, 10},
      {1e300, 1e300, true, 4},            // one value
      {1e20, 1e20 + 1e5, true, 4},        // within rounding of its values
      {0, 5e-324, true, 4},               // the smallest double
      {0, 0, true, 4},
      {3, 2, false, 10},                  // reversed
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lo << " " << c.hi);
    const engine::Ticks t = engine::ticks(c.lo, c.hi, c.widen, c.intervals);
    EXPECT_TRUE(std::isfinite(t.lo) && std::isfinite(t.hi) && t.lo < t.hi);
    EXPECT_GE(t.at.size(), 1u);
    EXPECT_LE(t.at.size(), static_cast<std::size_t>(c.intervals) + 1);
    for (std::size_t i = 0; i < t.at.size(); ++i) {
      EXPECT_TRUE(std::isfinite(t.at[i]));
      if (i > 0) {
        EXPECT_LT(t.at[i - 1], t.at[i]);
      }
    }
  }
  // An ordinary range: round steps.
  const engine::Ticks t = engine::ticks(30, 60, false, 10);
  EXPECT_EQ(t.step, 5);
  EXPECT_EQ(t.at, (std::vector<double>{30, 35, 40, 45, 50, 55, 60}));
}

// An endless loop once: a sweep whose last value leaves the range of floats. Whether the
// command draws or refuses it, it ends, and leaves no empty picture.
TEST(SweepPlot, ASweepToTheEndOfTheFloatsEnds) {
  ScratchDir dir;
  const std::string file = dir.file("x.svg");
  const testing::Run run =
      testing::run_design({"--svg", file, "--sweep", "Dm=0.7e38:3.4e38:1e38", "F=1", "Ds=0.2", "Te=15"});
  EXPECT_TRUE(run.status == 0 || run.status == 2) << run.status << run.err;
  if (run.status == 0) {
    EXPECT_NE(testing::read_file(file).find("</svg>"), std::string::npos);
  }
}

// A grid of a billion values of its second parameter draws twelve curves and keeps no more than
// them: under an address space of 2 GiB (a table of 8 bytes per value would need 8 GB).
TEST(SweepPlot, AGridKeepsOnlyTheCurvesItDraws) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &limit), 0);
  limit.rlim_cur = rlim_t{2} << 30;
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
  cli::Request r;
  r.option = 1;
  r.fixed = {{Param::kDS, 0.2f}, {Param::kTHE, 15}};
  r.sweeps = {{Param::kF, 1, 2, 1, 2}, {Param::kTHO, 1, 1e9f, 1, 1'000'000'000}};
  const engine::SweepPlot plot(r);
  EXPECT_TRUE(plot.wants(1));                      // the first value of the second sweep
  EXPECT_TRUE(plot.wants(1'000'000'000));          // and the last
  EXPECT_FALSE(plot.wants(2));
  std::int64_t wanted = 0;
  for (std::int64_t row = 1; row <= 1'000'000'000; row += 997) wanted += plot.wants(row) ? 1 : 0;
  EXPECT_LE(wanted, engine::kMaxCurves);
#endif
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
      kAcrossTheDomain,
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

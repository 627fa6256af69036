// ombrelta-design against the engine called directly and against the dialogue given the same typed
// numbers: the same floats to the last bit, the same report digits, the same sweep rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "textio/fmtfix.h"

namespace ombrelta {
namespace {

using enum Param;
using testing::json_float;
using testing::same_float;
using testing::Typed;
using testing::WorkedExample;

// The dialogue's input for one design: the report file, the option, the four values, an empty
// line for every pause of the root finder, no to the sweep question, and option 0 to end.
std::string dialogue_input(const WorkedExample& e, int pauses) {
  std::string in = "report.txt\n" + std::to_string(e.option) + "\n";
  for (const Typed& t : e.values) in += t.text + "\n";
  in += std::string(static_cast<std::size_t>(pauses), '\n');
  return in + "\n0\n";
}

TEST(DesignAgainstDialogue, WorkedExamplesGiveTheEnginesFloatsAndTheDialoguesDigits) {
  for (const WorkedExample& e : testing::worked_examples()) {
    std::vector<std::string> args = testing::arguments(e);
    SCOPED_TRACE(::testing::PrintToString(args));
    args.push_back("--json");
    args.insert(args.end(), {"--solver", "dialogue"});
    const testing::Run run = testing::run_design(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto objects = testing::json_objects(run.out);
    ASSERT_EQ(objects.size(), 1u);
    const nlohmann::json& q = objects[0]["quantities"];
    EXPECT_EQ(objects[0]["option"], e.option);

    const testing::DirectDesign direct = testing::solve_typed(e);
    int status = -1;
    const std::vector<std::string> fields = testing::report_fields(testing::dialogue_report(dialogue_input(e, direct.pauses), &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(fields.size(), kQuantities.size());
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
      const QuantityInfo& info = kQuantities[i];
      SCOPED_TRACE(info.name);
      const float value = json_float(q[std::string(info.name)]);
      const float stored = direct.g.*info.field;
      EXPECT_TRUE(same_float(value, info.dimension == Dimension::kAngle ? degrees(stored) : stored))
          << value << " against the engine's " << stored;
      EXPECT_EQ(fmtfix(value, 9, info.dimension == Dimension::kAngle ? 2 : 4), fields[i]);
    }
  }
}

// The sweeps of the dialogue's option 1 (vary choice j sweeps the j-th parameter of F, To, Ds, Te)
// against the command's rows: the same count and, in F9.3 as the dialogue's table shows them, the
// varied value, the main reflector diameter, the feed distance and the offset centre.
struct SweepCase {
  Param param;
  int choice;
  std::string range;  // start:stop:step
  std::size_t rows;   // in this build
};

// Two counts that land on a whole number differ between the builds. In double, 8/5 is 1.6 and the
// float nearest 1.4 lies below 1.4: 2.99999998, two rows. In float, 8/5 rounds up to
// 1.60000002384185791015625, 1.4 down to 1.39999997615814208984375, and the two add up to 3
// exactly: a third row, 40. On the typed floats 0.1, 0.23 and 0.05, (0.23 − 0.1)/0.05 is
// 2.60000001 in double and 3.99999999 with the 1.4: three rows. In float the difference rounds
// down to 0.129999995, the quotient to 2.59999990, and its sum with the 1.4, 4 − 2⁻²³, lies
// halfway between the float below 4 and 4 itself: it rounds to the even one, 4, and a fourth row,
// 0.25.
TEST(DesignAgainstDialogue, SweepRowsAreTheDialoguesTableRows) {
  const SweepCase cases[] = {
      {kTHO, 2, "30:40:5", 3},
      {kTHO, 2, "30:38:5", testing::by_variant<std::size_t>(2, 3)},
      {kDS, 3, "0.1:0.23:0.05", testing::by_variant<std::size_t>(3, 4)},
      {kTHE, 4, "10:20:6", 3},  // 10, 16 and 22, up to 0.4 step beyond the stop
      {kF, 1, "1.5:0.5:-0.25", 5},
  };
  const WorkedExample base{1, {{kF, "1"}, {kTHO, "45"}, {kDS, "0.1"}, {kTHE, "15"}}};
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.range);
    std::vector<std::string> args = {"--csv", "--sweep", std::string(param_info(c.param).symbol) + "=" + c.range};
    std::string range = c.range;
    std::replace(range.begin(), range.end(), ':', ',');
    std::string in = "report.txt\n1\n";
    std::string again;  // the varied parameter entered again after the table
    for (const Typed& t : base.values) {
      in += t.text + "\n";
      if (t.param == c.param) again = t.text;
      if (t.param != c.param) args.push_back(std::string(param_info(t.param).symbol) + "=" + t.text);
    }
    // No sweep here has a pause, or the input would fall out of step with the dialogue.
    in += "y\n" + std::to_string(c.choice) + "\n" + range + "\n" + again + "\n\n0\n";

    const testing::Run run = testing::run_design(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = testing::lines_of(run.out);
    ASSERT_EQ(lines.size(), c.rows + 1);

    int status = -1;
    const auto table = testing::report_sweep_rows(testing::dialogue_report(in, &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(table.size(), c.rows);
    for (std::size_t r = 0; r < c.rows; ++r) {
      // row, option, then the 13 quantities in report order.
      std::vector<std::string> cells;
      std::stringstream row(lines[r + 1]);
      for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
      ASSERT_EQ(cells[15], "ok");  // no warning here, so no pause in the dialogue either
      const auto cell = [&](float DesignGeometry::*field) {
        for (std::size_t i = 0; i < kQuantities.size(); ++i) {
          if (kQuantities[i].field == field) return std::stof(cells[2 + i]);
        }
        return 0.0f;
      };
      EXPECT_EQ(fmtfix(cell(param_info(c.param).field), 9, 3), table[r][0]);
      EXPECT_EQ(fmtfix(cell(&DesignGeometry::DM), 9, 3), table[r][1]);
      EXPECT_EQ(fmtfix(cell(&DesignGeometry::DISTM), 9, 3), table[r][2]);
      EXPECT_EQ(fmtfix(cell(&DesignGeometry::XCEN), 9, 3), table[r][3]);
    }
  }
}

}  // namespace
}  // namespace ombrelta

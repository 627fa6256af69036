// Runs with a terminal as standard input: the user's Enter, echoed by the terminal, ends a
// prompt's line, so the console sends no line feed of its own after a prompt.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_texts.h"
#include "test_support.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::by_variant;
using ::ombrelta::testing::kBannerConsole;
using ::ombrelta::testing::read_file;
using ::ombrelta::testing::RunOptions;
using ::ombrelta::testing::run_on_terminal;
using ::ombrelta::testing::in;
using ::ombrelta::testing::ScratchDir;

// After a read from the terminal the menu starts at once: no line feed before its first line. The
// secondary build sends none anywhere, and ends with no stop line.
const std::string kMenu = by_variant(::ombrelta::testing::kMenuConsole.substr(1), ::ombrelta::testing::kMenuConsole);
const std::string kStop = by_variant("Stop - Program terminated.\r\n", "");

TEST(Terminal, StartAndNormalEnd) {
  ScratchDir dir;
  const auto run = run_on_terminal("report.txt\n0\n", in(dir));
  if (run.status == 125) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBannerConsole + kMenu + kStop);
  EXPECT_EQ(read_file(dir.file("report.txt")).substr(0, 53), " Designing Classical Open-Cassegrain Dual-Reflector\r\n");
}

TEST(Terminal, ReportQuestionAndPause) {
  ScratchDir dir;
  // Option 2 on a design whose first search pauses once; the empty line resumes it.
  const auto run = run_on_terminal("report.txt\n2\n4.1079\n1.5\n0.4\n20\n\nn\n0\n", in(dir));
  if (run.status == 125) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(run.status, 0);
  const std::string prompts = by_variant(
      "Enter main reflector diameter "
      "Enter main reflector focal length "
      "Enter subreflector diameter "
      "Enter feed half-subtended angle ",
      " Enter main reflector diameter "
      " Enter main reflector focal length "
      " Enter subreflector diameter "
      " Enter feed half-subtended angle ");
  // The primary build: the pause's message starts at the left margin after the echoed Enter; the
  // report's empty first line is a bare CR; the question moves down from the report's last line.
  const std::string expected_start = kBannerConsole + kMenu + prompts + "root must be bracketed in rtflsp\r\n" +
                                     by_variant("\r\nOpen-Cassegrain\r\n\r\nOption 2:\r\n\r\n",
                                                "\r\n Open-Cassegrain\r\n\r\n Option 2:\r\n\r\n");
  EXPECT_EQ(run.out.substr(0, expected_start.size()), expected_start);
  const std::string expected_end = by_variant(
                                       "Center of MR offset:                 2.2952\r"
                                       "\nVary one parameter? ",
                                       " Center of MR offset:                 2.2952\r\n"
                                       " Vary one parameter? ") +
                                   kMenu + kStop;
  ASSERT_GE(run.out.size(), expected_end.size());
  EXPECT_EQ(run.out.substr(run.out.size() - expected_end.size()), expected_end);
}

}  // namespace
}  // namespace ombrelta

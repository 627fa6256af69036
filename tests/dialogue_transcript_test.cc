// Whole runs of the built program: the bytes typed (NAME.in), and the bytes the console and the
// report file must receive (NAME.console, NAME.report). The numbers in them are the worked designs
// of each option, checked against an independent solution of the antenna geometry.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_support.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::read_file;
using ::ombrelta::testing::run_program;
using ::ombrelta::testing::RunOptions;
using ::ombrelta::testing::ScratchDir;

std::string data(const std::string& name) { return read_file(std::string(OMBRELTA_TEST_DATA) + "/" + name); }

// The control bytes made visible, so that a difference reads as text.
std::string visible(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    switch (c) {
      case '\r': out += "<CR>"; break;
      case '\n': out += "<LF>\n"; break;
      case '\f': out += "<FF>"; break;
      default: out += c;
    }
  }
  return out;
}

// The first line where two byte strings differ, both shown.
std::string first_difference(std::string_view got, std::string_view want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const std::size_t line_start = want.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = line_start == std::string_view::npos ? 0 : line_start + 1;
  std::ostringstream out;
  out << "first difference at byte " << at << "\n  want: " << visible(want.substr(from, at - from + 60))
      << "\n  got:  " << visible(got.substr(from, at - from + 60));
  return out.str();
}

class Transcript : public ::testing::TestWithParam<const char*> {};

TEST_P(Transcript, ConsoleAndReportFile) {
  const std::string name = GetParam();
  ScratchDir dir;
  RunOptions options;
  options.directory = dir.path().string();
  const auto run = run_program(data(name + ".in"), options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string console = data(name + ".console");
  const std::string report = data(name + ".report");
  EXPECT_TRUE(run.out == console) << "console: " << first_difference(run.out, console);
  const std::string written = read_file(dir.file("report.txt"));
  EXPECT_TRUE(written == report) << "report file: " << first_difference(written, report);
}

INSTANTIATE_TEST_SUITE_P(Runs, Transcript,
                         ::testing::Values(
                             // Option 1 on its worked design; sweeps of an angle, of a range typed
                             // over two lines, with a zero step, with a negative step, and with no
                             // rows from a range kept from the last sweep; then option 2 starting
                             // from the diameter option 1 left in the record.
                             "option1_sweeps",
                             // Option 2 with root-finder pauses resumed by empty lines and by a
                             // shell command; a sweep whose every row pauses; a design that cannot
                             // close, reported with not-a-number fields.
                             "option2_pauses",
                             // Options 3, 4 and 5 on their worked designs, each with a sweep.
                             "options345",
                             // Fields too wide for their layout, sweep rows of nine digits (a page
                             // break on the console), and the feed angle zero.
                             "overflow_nan"));

}  // namespace
}  // namespace ombrelta

// Whole runs of the built program: the bytes typed (NAME.in), and the bytes the console and the
// report file must receive (NAME.console, NAME.report; in the secondary build NAME.secondary.console
// and, where its float arithmetic changes a digit, NAME.secondary.report). The numbers in them are
// the worked designs of each option, checked against an independent solution of the antenna
// geometry in each arithmetic.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "test_support.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::by_variant;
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

struct TranscriptCase {
  const char* name;
  // Whether the report file's bytes differ between the variants (some digit of the float
  // arithmetic): the secondary's are then NAME.secondary.report. The console's always differ (its
  // lines are sent as they stand there): NAME.secondary.console.
  bool report_differs;
};

// For gtest's test names.
std::ostream& operator<<(std::ostream& out, const TranscriptCase& c) { return out << c.name; }

class Transcript : public ::testing::TestWithParam<TranscriptCase> {};

TEST_P(Transcript, ConsoleAndReportFile) {
  const TranscriptCase& c = GetParam();
  const std::string name = c.name;
  ScratchDir dir;
  RunOptions options;
  options.directory = dir.path().string();
  const auto run = run_program(data(name + ".in"), options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string console = data(name + by_variant(".console", ".secondary.console"));
  const std::string report = data(name + (kSecondaryVariant && c.report_differs ? ".secondary.report" : ".report"));
  ASSERT_FALSE(console.empty());
  ASSERT_FALSE(report.empty());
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
                             TranscriptCase{"option1_sweeps", false},
                             // Option 2 with root-finder pauses resumed by empty lines and by a
                             // shell command; a sweep whose every row pauses; a design that cannot
                             // close, reported with not-a-number fields.
                             TranscriptCase{"option2_pauses", false},
                             // Options 3, 4 and 5 on their worked designs, each with a sweep.
                             // Option 5's third search stops short of its zero, near the limit
                             // angle where the offset angle moves some 70 times faster than THS:
                             // the float search stops 3 units in the last place of THS away from
                             // the double one, and its offset angle (45.0801° against the
                             // primary's 45.0793°), clearance (0.00942 against 0.00934) and
                             // centre of offset (7.18356 against 7.18347) each show another last
                             // digit, in the report and in the row of Te 10.
                             TranscriptCase{"options345", true},
                             // Fields too wide for their layout, sweep rows of nine digits (a page
                             // break on the primary's console), and the feed angle zero. Its
                             // lengths in the thousands, where a float's last place is worth 1e-4
                             // to 1e-3, show the few such units that float evaluation gathers over
                             // a formula in their fourth decimal: A, DISTM, CLR and XCEN differ.
                             TranscriptCase{"overflow_nan", true},
                             // Option 1's worked design with F swept from 1 to 4 by 5. In double,
                             // (4 − 1)/5 + 1.4 stays below 2: one row. In float, 3/5 rounds up to
                             // 0.6f and the sum is 2 exactly: a second row, for F = 6.
                             TranscriptCase{"sweep_row_count", true}));

}  // namespace
}  // namespace ombrelta

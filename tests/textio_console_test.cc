#include "textio/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "textio/layout.h"
#include "textio/run_error.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::CaptureFile;

struct Put {
  std::string_view line;
  LineEnd end = LineEnd::kEnded;
};

// Each case starts on a fresh console, puts `before` (to set the state), then `line`; `want` is
// what `line` alone sent.
struct ControlCase {
  const char* name;
  std::vector<Put> before;
  Put line;
  std::string_view want;
};

TEST(Console, FirstCharacterLineControl) {
  const ControlCase cases[] = {
      {"blank, fresh", {}, {" abc"}, "abc\r"},
      {"blank after a line", {{" x"}}, {" abc"}, "\nabc\r"},
      {"unlisted character acts as blank", {{" x"}}, {"Xabc"}, "\nabc\r"},
      {"empty line", {{" x"}}, {""}, "\n\r"},
      {"0 after a line", {{" x"}}, {"0abc"}, "\n\r\nabc\r"},
      {"1 after a line", {{" x"}}, {"1abc"}, "\n\f\r \rabc\r"},
      {"1 fresh", {}, {"1abc"}, "\f\r \rabc\r"},
      {"+ never moves down", {{" x"}}, {"+abc"}, "abc\r"},
      {"+ after a prompt", {{" x? ", LineEnd::kOpen}}, {"+abc"}, "abc\r"},
      {"prompt after a line", {{" x"}}, {" Enter x ", LineEnd::kOpen}, "\nEnter x "},
      {"line after a prompt", {{" Enter x ", LineEnd::kOpen}}, {" y"}, "\ny\r"},
      {"+ left open: text alone", {{" x"}}, {"+abc", LineEnd::kOpen}, "abc"},
      {"after an open + line", {{"+abc", LineEnd::kOpen}}, {" y"}, "\ny\r"},
      {"0 left open: the mark has no effect", {}, {"0abc", LineEnd::kOpen}, "\r\nabc\r"},
      {"after an open 0 line", {{"0abc", LineEnd::kOpen}}, {" y"}, "\ny\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureFile out;
    Console console(out.fd(), false);
    for (const auto& put : c.before) console.put_line(put.line, put.end);
    const std::size_t already = out.content().size();
    console.put_line(c.line.line, c.line.end);
    EXPECT_EQ(out.content().substr(already), c.want);
  }
}

TEST(Console, StartOfRunOnATerminal) {
  CaptureFile out;
  Console console(out.fd(), /*input_is_terminal=*/true);
  console.put_line(" Designing Classical Open-Cassegrain Dual-Reflector", LineEnd::kEnded);
  console.put_line(" Antennas from Combinations of Prescribed Parameters", LineEnd::kEnded);
  console.put_line(" Tarsel Review  2012", LineEnd::kEnded);
  console.put_line(" Equations by Anselm Brovik; Code: E.R. Dunmore", LineEnd::kEnded);
  console.put_line(" Enter output file ", LineEnd::kOpen);
  console.before_read();  // the user's Enter, echoed by the terminal, ends the prompt's line
  console.put_line(" Open Cassegrain Design Options:", LineEnd::kEnded);
  EXPECT_EQ(out.content(),
            "Designing Classical Open-Cassegrain Dual-Reflector\r"
            "\nAntennas from Combinations of Prescribed Parameters\r"
            "\nTarsel Review  2012\r"
            "\nEquations by Anselm Brovik; Code: E.R. Dunmore\r"
            "\nEnter output file "
            "Open Cassegrain Design Options:\r");
}

TEST(Console, ReadingFromATerminalSendsTheDueLineFeed) {
  CaptureFile out;
  Console console(out.fd(), true);
  console.put_line(" report", LineEnd::kEnded);
  console.before_read();
  console.put_line(" next", LineEnd::kEnded);
  EXPECT_EQ(out.content(), "report\r\nnext\r");
}

TEST(Console, RedirectedInputLeavesTheStateAlone) {
  CaptureFile out;
  Console console(out.fd(), false);
  console.put_line(" Enter output file ", LineEnd::kOpen);
  console.before_read();
  console.put_line(" Open Cassegrain Design Options:", LineEnd::kEnded);
  console.before_read();
  console.close();
  EXPECT_EQ(out.content(), "Enter output file \nOpen Cassegrain Design Options:\r\n");
}

TEST(Console, MessageOutsideTheLineControl) {
  CaptureFile out;
  Console console(out.fd(), false);
  console.put_line(" Enter option ", LineEnd::kOpen);
  console.put_message("root must be bracketed in rtflsp");
  console.put_line(" after", LineEnd::kEnded);
  EXPECT_EQ(out.content(), "Enter option \nroot must be bracketed in rtflsp\r\nafter\r");
}

TEST(Console, CloseEndsTheLastLine) {
  for (const LineEnd end : {LineEnd::kEnded, LineEnd::kOpen}) {
    CaptureFile out;
    Console console(out.fd(), false);
    console.put_line(" last", end);
    console.close();
    console.close();  // nothing more is due
    EXPECT_EQ(out.content(), end == LineEnd::kEnded ? "last\r\n" : "last\n");
  }
  CaptureFile out;
  Console console(out.fd(), false);
  console.close();
  EXPECT_EQ(out.content(), "");
}

TEST(Console, PutlinesBuildsLayouts) {
  CaptureFile out;
  Console console(out.fd(), false);
  constexpr LayoutItem kRow[] = {slash(), lit(" a:"), fix(6, 2), blanks(2), fix(5, 1), slash(), lit("1page")};
  putlines(console, kRow, {1.5f, -2.25f});
  EXPECT_EQ(out.content(), "\r\na:  1.50   -2.2\r\n\f\r \rpage\r");
}

TEST(Console, RefusedWriteIsError38) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  Console console(full, false);
  try {
    console.put_line(" x", LineEnd::kEnded);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), 38);
    EXPECT_EQ(e.line(), "severe (38): error during write, unit 6, file stdout\r\n");
  }
  ::close(full);
}

TEST(RunError, ExitStatusIsTheLowBitsOfTheCode) {
  EXPECT_EQ(RunError(24, "x").exit_status(), 24);
  EXPECT_EQ(RunError(602, "x").exit_status(), 90);
  EXPECT_EQ(RunError(600, "x").exit_status(), 88);
  EXPECT_EQ(RunError(603, "x").code(), 0xC000025Bu);
}

}  // namespace
}  // namespace ombrelta

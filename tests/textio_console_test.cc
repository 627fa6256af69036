/*
 * Checks the console's output byte by byte, in both builds. In the primary a line's first
 * character steers the carriage and is not printed, and the line feed owed by one line is sent
 * ahead of the next; in the secondary the line goes out as it stands, with "\r\n" if it is ended.
 * What a call sends in the primary therefore depends on the calls before it, so the tests write a
 * sequence to a CaptureFile and compare its content. Lines, which builds text apart from a
 * console, is checked through LineList, a sink that stores what it receives.
 */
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

using ::ombrelta::testing::by_variant;
using ::ombrelta::testing::CaptureFile;

// One put_line call held as data. The end defaults to kEnded, so a row can write an ordinary line
// as {" x"} and has to name kOpen for a prompt.
struct Put {
  std::string_view line;
  LineEnd end = LineEnd::kEnded;
};

// Each case starts on a fresh console, puts `before` (to set the state), then `line`; `want` is
// what `line` alone sent, in the primary build (through the line control) and in the secondary
// (as the line stands).
struct ControlCase {
  const char* name;
  std::vector<Put> before;
  Put line;
  // These hold just the bytes of the tested line, including any line feed still owed by `before`:
  // after {" x"}, the line " abc" is expected as "\nabc\r" in the primary.
  std::string_view want, want_secondary;
};

TEST(Console, EveryKindOfLine) {
  // Rows differing in `before` alone show the state at work. "1abc" on a fresh console sends "\f\r
  // \rabc\r"; after " x" the same line has one "\n" more in front, which ends the line of x. A "+"
  // line leaves that line feed out, so its text lands on the line already there.
  const ControlCase cases[] = {
      {"blank, fresh", {}, {" abc"}, "abc\r", " abc\r\n"},
      {"blank after a line", {{" x"}}, {" abc"}, "\nabc\r", " abc\r\n"},
      {"unlisted character acts as blank", {{" x"}}, {"Xabc"}, "\nabc\r", "Xabc\r\n"},
      {"empty line", {{" x"}}, {""}, "\n\r", "\r\n"},
      {"0 after a line", {{" x"}}, {"0abc"}, "\n\r\nabc\r", "0abc\r\n"},
      {"1 after a line", {{" x"}}, {"1abc"}, "\n\f\r \rabc\r", "1abc\r\n"},
      {"1 fresh", {}, {"1abc"}, "\f\r \rabc\r", "1abc\r\n"},
      {"+ never moves down", {{" x"}}, {"+abc"}, "abc\r", "+abc\r\n"},
      {"+ after a prompt", {{" x? ", LineEnd::kOpen}}, {"+abc"}, "abc\r", "+abc\r\n"},
      {"prompt after a line", {{" x"}}, {" Enter x ", LineEnd::kOpen}, "\nEnter x ", " Enter x "},
      {"line after a prompt", {{" Enter x ", LineEnd::kOpen}}, {" y"}, "\ny\r", " y\r\n"},
      {"+ left open: text alone", {{" x"}}, {"+abc", LineEnd::kOpen}, "abc", "+abc"},
      {"after an open + line", {{"+abc", LineEnd::kOpen}}, {" y"}, "\ny\r", " y\r\n"},
      {"0 left open: the mark has no effect", {}, {"0abc", LineEnd::kOpen}, "\r\nabc\r", "0abc"},
      {"after an open 0 line", {{"0abc", LineEnd::kOpen}}, {" y"}, "\ny\r", " y\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureFile out;
    Console console(out.fd(), false);
    for (const auto& put : c.before) console.put_line(put.line, put.end);
    // The length so far marks where the tested line begins. This needs put_line to have written
    // its bytes by the time it returns; reading them back with pread leaves the descriptor's
    // offset alone, so later writes still append.
    const std::size_t already = out.content().size();
    console.put_line(c.line.line, c.line.end);
    EXPECT_EQ(out.content().substr(already), by_variant(c.want, c.want_secondary));
  }
}

// The opening dialogue as one sequence, where an open prompt is followed by a read from a
// terminal. The echoed Enter does not go through the console, so it is absent from the expected
// bytes.
TEST(Console, StartOfRunOnATerminal) {
  CaptureFile out;
  Console console(out.fd(), /*input_is_terminal=*/true);
  console.put_line(" Designing Classical Open-Cassegrain Dual-Reflector", LineEnd::kEnded);
  console.put_line(" Antennas from Combinations of Prescribed Parameters", LineEnd::kEnded);
  console.put_line(" Tarsel Review  2012", LineEnd::kEnded);
  console.put_line(" Equations by Anselm Brovik; Code: E.R. Dunmore", LineEnd::kEnded);
  console.put_line(" Enter output file ", LineEnd::kOpen);
  console.before_read();  // the user's Enter, echoed by the terminal, ends the prompt's line
  // In the primary no "\n" comes before this text, unlike the lines above: after the read the
  // console counts as being at the start of a line.
  console.put_line(" Open Cassegrain Design Options:", LineEnd::kEnded);
  EXPECT_EQ(out.content(), by_variant("Designing Classical Open-Cassegrain Dual-Reflector\r"
                                      "\nAntennas from Combinations of Prescribed Parameters\r"
                                      "\nTarsel Review  2012\r"
                                      "\nEquations by Anselm Brovik; Code: E.R. Dunmore\r"
                                      "\nEnter output file "
                                      "Open Cassegrain Design Options:\r",
                                      " Designing Classical Open-Cassegrain Dual-Reflector\r\n"
                                      " Antennas from Combinations of Prescribed Parameters\r\n"
                                      " Tarsel Review  2012\r\n"
                                      " Equations by Anselm Brovik; Code: E.R. Dunmore\r\n"
                                      " Enter output file "
                                      " Open Cassegrain Design Options:\r\n"));
}

// Here the line before the read is ended, not open, so its line feed is still owed. The expected
// bytes hold it once between the two lines; sending it both at the read and at the next line would
// give "\n\n".
TEST(Console, ReadingFromATerminalSendsTheDueLineFeed) {
  CaptureFile out;
  Console console(out.fd(), true);
  console.put_line(" report", LineEnd::kEnded);
  console.before_read();
  console.put_line(" next", LineEnd::kEnded);
  EXPECT_EQ(out.content(), by_variant("report\r\nnext\r", " report\r\n next\r\n"));
}

// With input from a file no Enter is echoed, so the prompt's line is still unfinished after the
// read and the next line has to bring its own "\n". The last "\n" is the one owed by the ended
// line, present once although a read and a close both follow it.
TEST(Console, RedirectedInputLeavesTheStateAlone) {
  CaptureFile out;
  Console console(out.fd(), false);
  console.put_line(" Enter output file ", LineEnd::kOpen);
  console.before_read();
  console.put_line(" Open Cassegrain Design Options:", LineEnd::kEnded);
  console.before_read();
  console.close();
  EXPECT_EQ(out.content(), by_variant("Enter output file \nOpen Cassegrain Design Options:\r\n",
                                      " Enter output file  Open Cassegrain Design Options:\r\n"));
}

TEST(Console, MessageOutsideTheLineControl) {
  CaptureFile out;
  Console console(out.fd(), false);
  console.put_line(" Enter option ", LineEnd::kOpen);
  // The message's first character is text, not a control: the "r" of "root" is kept. In the
  // primary it first leaves the prompt's line, then ends with a full "\r\n", so " after" starts
  // without a line feed. In the secondary it follows the prompt directly.
  console.put_message("root must be bracketed in rtflsp");
  console.put_line(" after", LineEnd::kEnded);
  EXPECT_EQ(out.content(), by_variant("Enter option \nroot must be bracketed in rtflsp\r\nafter\r",
                                      " Enter option root must be bracketed in rtflsp\r\n after\r\n"));
}

// An ended line has already sent its "\r", so closing adds "\n" to make "last\r\n"; an open one
// gets the "\n" alone.
TEST(Console, CloseEndsTheLastLine) {
  for (const LineEnd end : {LineEnd::kEnded, LineEnd::kOpen}) {
    CaptureFile out;
    Console console(out.fd(), false);
    console.put_line(" last", end);
    console.close();
    console.close();  // nothing more is due
    // The secondary build has nothing due: the line stays as it was sent.
    EXPECT_EQ(out.content(), end == LineEnd::kEnded ? by_variant("last\r\n", " last\r\n") : by_variant("last\n", " last"));
  }
  // A console that has put nothing owes nothing, so closing it must not leave a stray line feed in
  // an otherwise empty output.
  CaptureFile out;
  Console console(out.fd(), false);
  console.close();
  EXPECT_EQ(out.content(), "");
}

// Each slash ends a line, so the layout gives three: an empty one, the " a:" row and "1page", each
// put through the line control by its own first character. The values fill the fix fields in
// order: 1.5 in six places is "  1.50", and -2.25 in five is " -2.2", a tie that goes to the even
// digit.
TEST(Console, PutlinesBuildsLayouts) {
  CaptureFile out;
  Console console(out.fd(), false);
  constexpr LayoutItem kRow[] = {slash(), lit(" a:"), fix(6, 2), blanks(2), fix(5, 1), slash(), lit("1page")};
  putlines(console, kRow, {1.5f, -2.25f});
  EXPECT_EQ(out.content(), by_variant("\r\na:  1.50   -2.2\r\n\f\r \rpage\r", "\r\n a:  1.50   -2.2\r\n1page\r\n"));
}

// A channel that keeps the lines it is given.
class LineList : public LineSink {
 public:
  // The line is copied, since a view need not outlive the call, and its control character is kept.
  // The "<open>" mark makes an open end visible in a plain comparison of strings.
  void put_line(std::string_view line, LineEnd end) override {
    lines.emplace_back(line);
    if (end == LineEnd::kOpen) lines.back() += "<open>";
  }
  std::vector<std::string> lines;
};

// Putting the lines on one channel must not use them up: the second receives the same list. The
// control blank of " title" is still there, as interpreting it is left to the channel. In the row,
// -0.5 has four places for two decimals, which leaves no room for the leading zero: "-.50".
TEST(Lines, BuiltOnceThenPutOnEachChannel) {
  constexpr LayoutItem kHead[] = {slash(), lit(" title")};
  constexpr LayoutItem kRow[] = {fix(5, 1), blanks(1), fix(4, 2)};
  Lines lines;
  lines.add(kHead).add(kRow, {{1.25f, -0.5f}});
  LineList console;
  LineList report;
  lines.put(console);
  lines.put(report);
  const std::vector<std::string> want = {"", " title", "  1.2 -.50"};  // 1.25 is a tie: even 1.2
  EXPECT_EQ(console.lines, want);
  EXPECT_EQ(report.lines, want);
  // Cleared, the object starts again from nothing.
  lines.clear().add(kRow, {{10.0f, 0.0f}});
  LineList again;
  lines.put(again);
  EXPECT_EQ(again.lines, std::vector<std::string>{" 10.0 0.00"});
}

TEST(Lines, FieldsAndValuesMustAgree) {
  // A layout given fewer or more values than it has fields is a fault of the program, caught by an
  // assertion where assertions are on (the `checked` preset).
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#endif
  constexpr LayoutItem kRow[] = {fix(5, 1), blanks(1), fix(4, 2)};
  Lines lines;
  // The row has two fields: one value runs out at the second field, while three leave one over
  // after the last, so two different assertions fire. The patterns are matched against the
  // assertion's printed text, so renaming `next_value` or `values` in the checked code breaks this
  // test.
  EXPECT_DEATH(lines.add(kRow, {{1.0f}}), "next_value < values.size()");
  EXPECT_DEATH(lines.add(kRow, {{1.0f, 2.0f, 3.0f}}), "next_value == values.size()");
}

// On Linux /dev/full opens normally and refuses each write for lack of space, which gives a real
// write failure without filling a disk. The error has to come out of put_line itself, not at a
// later close.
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

}  // namespace
}  // namespace ombrelta

// The root finder's pause, on the built program: its message, the line typed at it handed whole
// to /bin/sh -c, and the ways it resumes.
//
// Option 2 with Dm 4.1079, F 1.5, Ds 0.4, Te 20 pauses once, for a search whose interval holds no
// sign change. Option 1 with F 3, To 15, Ds 1, Te 20 pauses for that, and then again for the same
// search not converging in its 30 estimates: below THS = THO = 15° the subreflector that G2 gives
// is at most about 0.27 across, above it G2 is negative, so DS − G2 is positive everywhere and
// false position has no root to close in on. It does so in the arithmetic of both builds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogue_texts.h"
#include "test_support.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::by_variant;
using ::ombrelta::testing::kNormalEndConsole;
using ::ombrelta::testing::read_file;
using ::ombrelta::testing::run_program;
using ::ombrelta::testing::RunOptions;
using ::ombrelta::testing::ScratchDir;

const std::string kOnePause = "report.txt\n2\n4.1079\n1.5\n0.4\n20\n";
const std::string kTwoPauses = "report.txt\n1\n3\n15\n1\n20\n";
const std::string kAfterward = "n\n0\n";  // no sweep, then the end

// The message ends with CR LF. In the primary build it comes after the open prompt's due line feed
// and leaves nothing due: the report's empty first line is a CR alone. In the secondary build it
// follows the prompt as it stands, and the report's lines come as they stand, with CR LF.
const std::string kNotBracketed = "root must be bracketed in rtflsp\r\n";
const std::string kTooMany = "rtflsp exceed maximum iterations\r\n";
const std::string kBeforePause = by_variant("Enter feed half-subtended angle \n", " Enter feed half-subtended angle ");
const std::string kReportStart = by_variant("\r\nOpen-Cassegrain\r", "\r\n Open-Cassegrain\r\n");

// The commands typed here are meant to run: they get the system's programs.
RunOptions with_commands(const ScratchDir& dir) {
  RunOptions options = ::ombrelta::testing::in(dir);
  options.path = "/usr/bin:/bin";
  return options;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Checks what every run here shares: a normal end, and the message never in the report file,
// which still receives the design of the option. Standard error holds what the shell had to say,
// and no error line of the program's own.
void expect_normal_end(const ScratchDir& dir, const testing::Run& run, const std::string& option = " Option 2:") {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.find("severe"), std::string::npos) << run.err;
  EXPECT_TRUE(ends_with(run.out, kNormalEndConsole));
  const std::string report = read_file(dir.file("report.txt"));
  EXPECT_EQ(report.find("rtflsp"), std::string::npos);
  EXPECT_EQ(count(report, option + "\r\n"), 1u);
}

TEST(Pause, EmptyLineResumes) {
  ScratchDir dir;
  const auto run = run_program(kOnePause + "\n" + kAfterward, with_commands(dir));
  expect_normal_end(dir, run);
  EXPECT_EQ(count(run.out, kNotBracketed), 1u);
  EXPECT_NE(run.out.find(kBeforePause + kNotBracketed + kReportStart), std::string::npos);
}

TEST(Pause, CommandRunsAndTheMessageComesBack) {
  ScratchDir dir;
  const auto run = run_program(kOnePause + "echo from the shell\n\n" + kAfterward, with_commands(dir));
  expect_normal_end(dir, run);
  // The shell writes to the same standard output, between the two messages.
  EXPECT_NE(run.out.find(kBeforePause + kNotBracketed + "from the shell\n" + kNotBracketed + kReportStart),
            std::string::npos);
}

TEST(Pause, TheLineReachesTheShellWholeAndUnchanged) {
  // Quotes, a dollar sign and semicolons are the shell's to read: one sh -c gets the whole line,
  // so the variable set before the first semicolon is still there after the last one.
  const std::string line =
      R"(v='set before;'; printf '%s|' "double \"quoted\"" 'single $HOME' "semi;colon" "$v" > proof.txt; )"
      R"(echo "  blanks kept  " >> proof.txt)";
  ScratchDir dir;
  const auto run = run_program(kOnePause + line + "\n\n" + kAfterward, with_commands(dir));
  expect_normal_end(dir, run);
  EXPECT_EQ(count(run.out, kNotBracketed), 2u);
  EXPECT_EQ(read_file(dir.file("proof.txt")), "double \"quoted\"|single $HOME|semi;colon|set before;|  blanks kept  \n");
}

struct CommandCase {
  const char* name;
  std::string line;
};

TEST(Pause, NoCommandEndsTheRun) {
  using namespace std::string_literals;
  const CommandCase cases[] = {
      {"an exit status", "exit 7"},
      {"a failing command", "false"},
      {"a command that is not there", "no-such-command-for-ombrelta"},
      {"a shell that kills itself", "kill -KILL $$"},
      {"a syntax error", "if then fi ("},
      {"blanks only: not an empty line", "   "},
      // The system refuses to start a shell with an argument of this size; the pause goes on.
      {"a line of ten million bytes", std::string(10'000'000, ':')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const auto run = run_program(kOnePause + c.line + "\n\n" + kAfterward, with_commands(dir));
    expect_normal_end(dir, run);
    EXPECT_EQ(count(run.out, kNotBracketed), 2u);
  }
}

TEST(Pause, LineWithANulByteIsNotRun) {
  // The shell would see the line cut at the NUL, so it does not see it at all.
  using namespace std::string_literals;
  ScratchDir dir;
  const auto run = run_program(kOnePause + "touch made\0.txt\n\n"s + kAfterward, with_commands(dir));
  expect_normal_end(dir, run);
  EXPECT_EQ(count(run.out, kNotBracketed), 2u);
  EXPECT_FALSE(std::filesystem::exists(dir.file("made")));
}

TEST(Pause, CommandRunsWithTheDefaultSignalHandling) {
  // The program ignores SIGPIPE and SIGXFSZ for its own writes, and SIGINT and SIGQUIT while the
  // command runs; a command gets them back as from an interactive shell, or a pipeline such as
  // `yes | head -1` would behave differently here, and Ctrl-C would not stop it.
  ScratchDir dir;
  const auto run = run_program(kOnePause + "grep SigIgn /proc/$$/status > ignored.txt\n\n" + kAfterward, with_commands(dir));
  expect_normal_end(dir, run);
  const std::string line = read_file(dir.file("ignored.txt"));
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long ignored = std::strtoull(line.c_str() + 7, nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (13 - 1)), 0u) << "SIGPIPE ignored: " << line;
  EXPECT_EQ(ignored & (1ull << (25 - 1)), 0u) << "SIGXFSZ ignored: " << line;
  EXPECT_EQ(ignored & (1ull << (2 - 1)), 0u) << "SIGINT ignored: " << line;
  EXPECT_EQ(ignored & (1ull << (3 - 1)), 0u) << "SIGQUIT ignored: " << line;
}

TEST(Pause, BothMessagesOfAStubbornSearch) {
  ScratchDir dir;
  const auto run = run_program(kTwoPauses + "echo first\n\necho second\n\n" + kAfterward, with_commands(dir));
  expect_normal_end(dir, run, " Option 1:");
  EXPECT_NE(run.out.find(kBeforePause + kNotBracketed + "first\n" + kNotBracketed + kTooMany + "second\n" + kTooMany +
                         kReportStart),
            std::string::npos);
}

}  // namespace
}  // namespace ombrelta

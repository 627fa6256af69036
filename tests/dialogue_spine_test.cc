// The program from its start to its end, on the built binary: banner, report file, option menu,
// and the ways a run ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dialogue_texts.h"
#include "test_support.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::kBannerConsole;
using ::ombrelta::testing::kEndOfFileLine;
using ::ombrelta::testing::kBannerReport;
using ::ombrelta::testing::kMenuConsole;
using ::ombrelta::testing::kStopConsole;
using ::ombrelta::testing::read_file;
using ::ombrelta::testing::run_program;
using ::ombrelta::testing::RunOptions;
using ::ombrelta::testing::in;
using ::ombrelta::testing::ScratchDir;
using ::ombrelta::testing::write_file;

const std::string kNameRequest = "File name missing or blank - please enter file name\r\nUNIT 66? ";

TEST(Spine, EndsAtTheFirstMenu) {
  for (const char* option : {"0", "-3", "6", "T", "99", "0 1"}) {
    SCOPED_TRACE(option);
    ScratchDir dir;
    const auto run = run_program(std::string("report.txt\n") + option + "\n", in(dir));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kBannerConsole + kMenuConsole + kStopConsole);
    EXPECT_EQ(read_file(dir.file("report.txt")), kBannerReport);
  }
}

TEST(Spine, ExistingFileIsCutToThisRun) {
  ScratchDir dir;
  write_file(dir.file("old.txt"), std::string(10000, 'x') + "\r\nold content\r\n");
  const auto run = run_program("  old.txt   \n0\n", in(dir));  // blanks around the name go
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.file("old.txt")), kBannerReport);
}

TEST(Spine, TypedNameIsCutTo70Characters) {
  ScratchDir dir;
  const std::string name70(70, 'n');
  const auto run = run_program(name70 + "tail5\n0\n", in(dir));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.file(name70)), kBannerReport);
}

TEST(Spine, BlankNameTakesTheArgument) {
  ScratchDir dir;
  const auto run = run_program("\n0\n", in(dir, {"  from-argument.txt ", "second.txt"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBannerConsole + kMenuConsole + kStopConsole);  // nothing more is asked
  EXPECT_EQ(read_file(dir.file("from-argument.txt")), kBannerReport);
  EXPECT_FALSE(std::filesystem::exists(dir.file("second.txt")));
}

TEST(Spine, BlankNameWithoutArgumentIsAskedFor) {
  ScratchDir dir;
  const auto run = run_program("   \n\n   \n typed.txt \n0\n", in(dir));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBannerConsole + kNameRequest + kNameRequest + kNameRequest + kMenuConsole + kStopConsole);
  EXPECT_EQ(read_file(dir.file("typed.txt")), kBannerReport);
}

TEST(Spine, BlankArgumentIsNoName) {
  ScratchDir dir;
  const auto run = run_program("\nasked.txt\n0\n", in(dir, {"   "}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBannerConsole + kNameRequest + kMenuConsole + kStopConsole);
  EXPECT_EQ(read_file(dir.file("asked.txt")), kBannerReport);
}

TEST(Spine, EndOfInputAtTheNameRequest) {
  ScratchDir dir;
  const auto run = run_program("\n\n", in(dir));
  EXPECT_EQ(run.status, 24);
  EXPECT_EQ(run.err, kEndOfFileLine);
  EXPECT_EQ(run.out, kBannerConsole + kNameRequest + kNameRequest + "\n");
}

struct OpenFailure {
  const char* name;
  const char* typed;      // the report file name line
  std::string argument;   // a command-line argument, for a blank name
  int status;
  std::string err;
};

TEST(Spine, ReportFileThatCannotBeOpened) {
  const std::string long_name(257, 'a');
  const OpenFailure cases[] = {
      {"missing directory", "no/such/dir/report.txt", "", 90, "severe (602): file not found\r\n"},
      {"a directory", ".", "", 88, "severe (600): access not allowed\r\n"},
      {"a directory by a longer name", "sub", "", 88, "severe (600): access not allowed\r\n"},
      {"through a file", "plain/report.txt", "", 90, "severe (602): file not found\r\n"},
      {"257 characters", "", long_name, 43,
       "severe (43): invalid file name, unit 66, file " + long_name + "\r\n"},
      {"a component over 255 characters", "", std::string(256, 'b'), 43,
       "severe (43): invalid file name, unit 66, file " + std::string(256, 'b') + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    write_file(dir.file("plain"), "");
    const auto run = run_program(std::string(c.typed) + "\n1\n", in(dir, {c.argument}));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, kBannerConsole + "\n");  // ends before the option menu
  }
}

TEST(Spine, NameWithANulByteIsNotAName) {
  ScratchDir dir;
  const auto run = run_program(std::string("rep\0ort.txt\n0\n", 15), in(dir));
  EXPECT_EQ(run.status, 43);
  EXPECT_FALSE(std::filesystem::exists(dir.file("rep")));
}

TEST(Spine, ReadOnlyReportFileIsError47AndUnchanged) {
  ScratchDir dir;
  const std::string path = dir.file("locked.txt");
  write_file(path, "keep me\r\n");
  ::chmod(path.c_str(), 0444);
  RunOptions options = in(dir);
  if (::geteuid() == 0) {
    // Root writes through file modes: run the program as an unprivileged user instead.
    ::chmod(dir.path().c_str(), 0755);
    options.user = 65534;
  }
  const auto run = run_program("locked.txt\n0\n", options);
  if (run.status == 125) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_EQ(run.status, 47);
  EXPECT_EQ(run.err, "severe (47): write to a read-only file, unit 66, file locked.txt\r\n");
  EXPECT_EQ(read_file(path), "keep me\r\n");
}

struct BadOption {
  const char* typed;
  int status;
  std::string err;
};

TEST(Spine, BadOrMissingOptionNumber) {
  const BadOption cases[] = {
      {"", 24, kEndOfFileLine},
      {"\n  \n", 24, kEndOfFileLine},
      {"\x1a\n0\n", 24, kEndOfFileLine},
      {"yes\n", 59, "severe (59): free-form input syntax error, unit 5, file stdin\r\n"},
      {"99999999999\n", 64, "severe (64): input conversion error, unit 5, file stdin\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ScratchDir dir;
    const auto run = run_program(std::string("report.txt\n") + c.typed, in(dir));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, kBannerConsole + kMenuConsole + "\n");  // no stop line; the prompt's line ended
    EXPECT_EQ(read_file(dir.file("report.txt")), kBannerReport);
  }
}

TEST(Spine, ConsoleThatRefusesWritesIsError38) {
  ScratchDir dir;
  RunOptions options = in(dir);
  options.stdout_path = "/dev/full";
  const auto run = run_program("report.txt\n0\n", options);
  EXPECT_EQ(run.status, 38);
  EXPECT_EQ(run.err, "severe (38): error during write, unit 6, file stdout\r\n");
}

}  // namespace
}  // namespace ombrelta

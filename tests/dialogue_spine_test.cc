// The program from its start to its end, on the built binary: banner, report file, option menu,
// and the ways a run ends, in each build.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogue_texts.h"
#include "test_support.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::by_variant;
using ::ombrelta::testing::kBannerConsole;
using ::ombrelta::testing::kBannerReport;
using ::ombrelta::testing::kEndOfFileLine;
using ::ombrelta::testing::kErrorEndConsole;
using ::ombrelta::testing::kMenuConsole;
using ::ombrelta::testing::kNormalEndConsole;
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
    EXPECT_EQ(run.out, kBannerConsole + kNormalEndConsole);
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
  EXPECT_EQ(run.out, kBannerConsole + kNormalEndConsole);  // nothing more is asked
  EXPECT_EQ(read_file(dir.file("from-argument.txt")), kBannerReport);
  EXPECT_FALSE(std::filesystem::exists(dir.file("second.txt")));
}

// What a run with a blank report file name leaves, in one build.
struct BlankNameEnd {
  int status;
  std::string out;
  std::string err;
  const char* file;  // the report file made, holding the banner; nullptr: the folder stays empty
};

struct BlankNameCase {
  const char* name;
  std::string typed;
  std::vector<std::string> arguments;
  BlankNameEnd primary, secondary;
};

TEST(Spine, BlankNameWithoutAnArgumentToReplaceIt) {
  // The primary build asks until a name is typed; the secondary asks nothing and ends with error
  // 43 before any file is made.
  const std::string blank_name_error = "severe (43): report file name missing or blank\r\n";
  const BlankNameEnd secondary_end{43, kBannerConsole, blank_name_error, nullptr};
  const BlankNameCase cases[] = {
      {"no argument", "   \n\n   \n typed.txt \n0\n", {},
       {0, kBannerConsole + kNameRequest + kNameRequest + kNameRequest + kNormalEndConsole, "", "typed.txt"},
       secondary_end},
      {"a blank argument", "\nasked.txt\n0\n", {"   "},
       {0, kBannerConsole + kNameRequest + kNormalEndConsole, "", "asked.txt"}, secondary_end},
      {"end of input when asked", "\n\n", {},
       {24, kBannerConsole + kNameRequest + kNameRequest + kErrorEndConsole, kEndOfFileLine, nullptr}, secondary_end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const auto run = run_program(c.typed, in(dir, c.arguments));
    const BlankNameEnd& want = kSecondaryVariant ? c.secondary : c.primary;
    EXPECT_EQ(run.status, want.status);
    EXPECT_EQ(run.out, want.out);
    EXPECT_EQ(run.err, want.err);
    if (want.file != nullptr) {
      EXPECT_EQ(read_file(dir.file(want.file)), kBannerReport);
    } else {
      EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
  }
}

struct OpenFailure {
  const char* name;
  std::string typed;      // the report file name line
  std::string argument;   // a command-line argument, for a blank name
  int status;
  std::string err;
  int status_secondary;   // the secondary build shows the system's refusals by their errno
  std::string err_secondary;
};

TEST(Spine, ReportFileThatCannotBeOpened) {
  const std::string long_name(257, 'a');
  const std::string long_component(256, 'b');
  const std::string nul_name("a\rb\0\x1b[2J", 8);
  // A NUL byte makes no file name; the CR and the escape sequence typed with it are shown escaped,
  // and never reach the terminal.
  const std::string nul_error = "severe (43): invalid file name, unit 66, file a\\rb\\x00\\x1b[2J\r\n";
  const OpenFailure cases[] = {
      {"missing directory", "no/such/dir/report.txt", "", 90, "severe (602): file not found\r\n",
       ENOENT, "severe (2): No such file or directory, unit 66, file no/such/dir/report.txt\r\n"},
      {"a directory", ".", "", 88, "severe (600): access not allowed\r\n",
       EISDIR, "severe (21): Is a directory, unit 66, file .\r\n"},
      {"a directory by a longer name", "sub", "", 88, "severe (600): access not allowed\r\n",
       EISDIR, "severe (21): Is a directory, unit 66, file sub\r\n"},
      {"through a file", "plain/report.txt", "", 90, "severe (602): file not found\r\n",
       ENOTDIR, "severe (20): Not a directory, unit 66, file plain/report.txt\r\n"},
      // Over 256 characters: the program's own check, in both builds.
      {"257 characters", "", long_name, 43, "severe (43): invalid file name, unit 66, file " + long_name + "\r\n",
       43, "severe (43): invalid file name, unit 66, file " + long_name + "\r\n"},
      // 256 characters pass that check; the system refuses a name component that long.
      {"a component over 255 characters", "", long_component, 43,
       "severe (43): invalid file name, unit 66, file " + long_component + "\r\n",
       ENAMETOOLONG, "severe (36): File name too long, unit 66, file " + long_component + "\r\n"},
      {"control characters", nul_name, "", 43, nul_error, 43, nul_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    write_file(dir.file("plain"), "");
    const auto run = run_program(c.typed + "\n1\n", in(dir, {c.argument}));
    EXPECT_EQ(run.status, by_variant(c.status, c.status_secondary));
    EXPECT_EQ(run.err, by_variant(c.err, c.err_secondary));
    EXPECT_EQ(run.out, kBannerConsole + kErrorEndConsole);  // ends before the option menu
  }
}

TEST(Spine, NameWithANulByteIsNotAName) {
  ScratchDir dir;
  const auto run = run_program(std::string("rep\0ort.txt\n0\n", 15), in(dir));
  EXPECT_EQ(run.status, 43);
  EXPECT_FALSE(std::filesystem::exists(dir.file("rep")));
}

struct AccessCase {
  mode_t mode;
  int status;
  std::string err;
  std::string left;  // what the file holds after the run
};

TEST(Spine, ReportFileOpenedWithTheAccessItAllows) {
  const AccessCase cases[] = {
      // Readable only: opened for reading, and the first write, the banner, is error 47.
      {0444, 47, "severe (47): write to a read-only file, unit 66, file locked.txt\r\n", "keep me\r\n"},
      // Writable only: opened for writing after the two other modes are refused; the run is normal.
      {0222, 0, "", kBannerReport},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ScratchDir dir;
    const std::string path = dir.file("locked.txt");
    write_file(path, "keep me\r\n");
    ::chmod(path.c_str(), c.mode);
    RunOptions options = in(dir);
    if (::geteuid() == 0) {
      // Root reads and writes through file modes: run the program as an unprivileged user instead.
      ::chmod(dir.path().c_str(), 0755);
      options.user = 65534;
    }
    const auto run = run_program("locked.txt\n0\n", options);
    if (run.status == 125) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(read_file(path), c.left);
  }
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
    EXPECT_EQ(run.out, kBannerConsole + kMenuConsole + kErrorEndConsole);  // no stop line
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

// The files of --svg and --points: written whole or not at all (a temporary file beside them,
// renamed at the end), kept above the standard descriptors, a failed close seen, one path never
// taken for both, and their names shown safely in an error line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "cli/run.h"
#include "cli_test_support.h"

namespace ombrelta {
namespace {

using testing::ScratchDir;

const std::vector<std::string> kOption1 = {"F=1", "To=45", "Ds=0.2", "Te=15"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

void write_file(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// The names in a folder: what a run leaves behind.
std::vector<std::string> names_in(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DesignOutputFile, AFileIsWrittenWholeAndNothingElseIsLeft) {
  ScratchDir dir;
  write_file(dir.file("old.svg"), "old");
  const testing::Run run = testing::run_design(with(kOption1, {"--svg", dir.file("old.svg"), "--points", dir.file("p.csv")}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"old.svg", "p.csv"}));
  EXPECT_TRUE(testing::read_file(dir.file("old.svg")).ends_with("</svg>\n"));
  EXPECT_TRUE(testing::read_file(dir.file("p.csv")).starts_with("surface,point,"));
}

// A symbolic link keeps pointing where it did, and the file it names gets the picture; a device
// is written straight (no file can take its place).
TEST(DesignOutputFile, ALinkIsFollowedAndADeviceWrittenStraight) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  write_file(dir.file("real/pic.svg"), "old");
  std::filesystem::create_symlink("real/pic.svg", dir.path() / "link.svg");
  const testing::Run run = testing::run_design(with(kOption1, {"--svg", dir.file("link.svg"), "--points", "/dev/null"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.svg"));
  EXPECT_TRUE(testing::read_file(dir.file("real/pic.svg")).ends_with("</svg>\n"));
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"link.svg", "real"}));
}

// Standard output that cannot be written: the run ends with status 3, and the files it would
// have written are as they were, an existing one not emptied.
TEST(DesignOutputFile, ARunThatFailsLeavesTheFilesAsTheyWere) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  ScratchDir dir;
  write_file(dir.file("old.svg"), "old");
  testing::CaptureFile err;
  const int status = cli::run_command(with(kOption1, {"--svg", dir.file("old.svg"), "--points", dir.file("new.csv")}),
                                      full, err.fd());
  ::close(full);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(err.content(), "ombrelta-design: cannot write standard output: No space left on device\n");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"old.svg"});
  EXPECT_EQ(testing::read_file(dir.file("old.svg")), "old");
}

// Memory that runs out (here when a thread is to be started) ends the run with status 3 and
// leaves no file.
TEST(DesignOutputFile, MemoryThatRunsOutLeavesNoFile) {
  ScratchDir dir;
  cli::RunSeams seams;
  int started = 0;
  seams.start_thread = [&started](std::function<void()> work) {
    if (started == 2) throw std::bad_alloc();
    ++started;
    return std::thread(std::move(work));
  };
  testing::CaptureFile out;
  testing::CaptureFile err;
  const std::vector<std::string> args = {"--jobs", "4", "--svg", dir.file("s.svg"), "F=1", "Ds=0.1",
                                         "--sweep", "To=30:60:0.01", "--sweep", "Te=10:20:1"};
  EXPECT_EQ(cli::run_command(args, out.fd(), err.fd(), {}, seams), 3);
  EXPECT_EQ(err.content(), "ombrelta-design: out of memory\n");
  EXPECT_EQ(out.content(), "");  // the threads come before the first byte
  EXPECT_TRUE(names_in(dir).empty());
}

// A close that fails (a full disk seen only then, on a network file system) fails the run.
TEST(DesignOutputFile, AFailedCloseIsAFailure) {
  for (const std::string option : {"--svg", "--points"}) {
    SCOPED_TRACE(option);
    ScratchDir dir;
    write_file(dir.file("f"), "old");
    cli::RunSeams seams;
    seams.close_file = [](int fd) {
      ::close(fd);
      errno = EIO;
      return -1;
    };
    testing::CaptureFile out;
    testing::CaptureFile err;
    EXPECT_EQ(cli::run_command(with(kOption1, {option, dir.file("f")}), out.fd(), err.fd(), {}, seams), 3);
    // After the design's warnings (F2 in the beam), the failure.
    EXPECT_TRUE(err.content().ends_with("\nombrelta-design: cannot write \"" + dir.file("f") + "\": Input/output error\n"))
        << err.content();
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"f"});
    EXPECT_EQ(testing::read_file(dir.file("f")), "old");
  }
}

// One file for both outputs, by the same name, another spelling, or a link: a usage error.
TEST(DesignOutputFile, OnePathForTwoOutputsIsRefused) {
  ScratchDir dir;
  write_file(dir.file("a"), "old");
  std::filesystem::create_hard_link(dir.file("a"), dir.file("link"));
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {dir.file("a"), dir.file("a")},
      {dir.file("a"), dir.file("link")},
      {dir.file("new"), (dir.path() / "." / "new").string()},  // not there yet
  };
  for (const auto& [svg, points] : pairs) {
    SCOPED_TRACE(points);
    const testing::Run run = testing::run_design(with(kOption1, {"--svg", svg, "--points", points}));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ombrelta-design: --svg and --points name one file, \"" + points + "\": give each its own\n");
  }
  EXPECT_EQ(testing::read_file(dir.file("a")), "old");
  EXPECT_FALSE(cli::same_file(dir.file("a"), dir.file("b")));
}

// Control characters and DEL in a file name are escaped in the error line.
TEST(DesignOutputFile, ANameInAnErrorLineIsEscaped) {
  const testing::Run run = testing::run_design(with(kOption1, {"--svg", "no/such/a\x7f\x1b[2J.svg"}));
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ombrelta-design: cannot write \"no/such/a\\x7f\\x1b[2J.svg\": No such file or directory\n");
}

// With standard output closed, the file must not become descriptor 1 and take the table: the run
// fails on standard output, and the file is not written.
TEST(DesignOutputFile, AFileIsNeverAStandardDescriptor) {
  ScratchDir dir;
  const std::string svg = dir.file("a.svg");
  testing::CaptureFile err;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(STDOUT_FILENO);
    ::_exit(cli::run_command(with(kOption1, {"--svg", svg}), STDOUT_FILENO, err.fd()));
  }
  EXPECT_EQ(testing::wait_for(child), 3);
  EXPECT_EQ(err.content(), "ombrelta-design: cannot write standard output: Bad file descriptor\n");
  EXPECT_TRUE(names_in(dir).empty());
}

// What the signal handlers do before the process ends: remove the files not yet committed.
TEST(DesignOutputFile, TheTemporaryFilesGoWhenTheRunIsInterrupted) {
  ScratchDir dir;
  {
    cli::OutputFile file(dir.file("x.svg"));
    ASSERT_EQ(names_in(dir).size(), 1u);
    EXPECT_TRUE(names_in(dir)[0].starts_with(".x.svg.")) << names_in(dir)[0];
    cli::remove_temporary_files();
    EXPECT_TRUE(names_in(dir).empty());
  }
  // The built program, interrupted: nothing is left, and it ends of the signal.
  const testing::Run run = testing::run_tool(
      "bash", {"-c", "set -m; '" + std::string(OMBRELTA_DESIGN_BINARY) + "' --svg '" + dir.file("s.svg") +
                         "' Dm=1 Ds=0.1 --sweep F=0.5:3:0.0001 --sweep Te=8:20:0.01 > /dev/null & pid=$!; "
                         "for i in $(seq 3000); do [ -n \"$(ls -A '" + dir.path().string() +
                         "')\" ] && break; sleep 0.01; done; kill -INT $pid; wait $pid"});
  EXPECT_EQ(run.status, 128 + SIGINT);
  EXPECT_TRUE(names_in(dir).empty());
}

}  // namespace
}  // namespace ombrelta

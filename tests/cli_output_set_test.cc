// A run's files as one set (cli/output_file.h): every solution's names checked and opened before
// anything is committed, nothing committed by a run that fails, a signal during the commit held
// until the set is whole; temporary files that go whatever their number and wherever their folder
// went, long names, links dangling or not, streams written straight, the pool's threads deaf to
// signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/mesh_output.h"
#include "cli/output_file.h"
#include "cli_test_support.h"
#include "engine/mesh_formats.h"
#include "engine/ordered_pool.h"
#include "engine/study.h"
#include "tests/mesh_test_support.h"

namespace ombrelta {
namespace {

using testing::read_file;
using testing::run_design;
using testing::ScratchDir;
using testing::write_file;

const std::vector<std::string> kOne = {"F=1", "To=45", "Ds=0.2", "Te=15"};
// Two designs: the subreflector's diameter a little below its largest for F, To and Te, where the
// two branches of solutions are near to meeting.
const std::vector<std::string> kTwo = {"F=1", "To=45", "Ds=0.33", "Te=15"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The names in a folder, hidden ones (temporary files, kept links) included.
std::set<std::string> listing(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A rename that fails on its n-th call (from 1), as a file system that fails midway would.
cli::RenameFile failing_rename(int n) {
  auto calls = std::make_shared<int>(0);
  return [calls, n](int folder, const char* from, const char* to) {
    if (++*calls == n) {
      errno = EIO;
      return -1;
    }
    return ::renameat(folder, from, folder, to);
  };
}

TEST(OutputSet, TheNamesOfFurtherSolutionsAreCheckedWithEveryOther) {
  // The picture of solution 2 would take the name of solution 1's points, by name or by a link.
  ScratchDir dir;
  write_file(dir.file("a-2.svg"), "old");
  std::filesystem::create_hard_link(dir.file("a-2.svg"), dir.file("p.csv"));
  const struct {
    std::vector<std::string> files;
    std::string want;
  } cases[] = {
      {{"--svg", dir.file("a.svg"), "--points", dir.file("a-2.svg")},
       "ombrelta-design: --points and --svg (solution 2) name one file, \"" + dir.file("a-2.svg") +
           "\": give each its own\n"},
      {{"--svg", dir.file("a.svg"), "--points", dir.file("p.csv")},
       "ombrelta-design: --points and --svg (solution 2) name one file, \"" + dir.file("a-2.svg") +
           "\": give each its own\n"},
      {{"--obj", dir.file("m.obj"), "--svg", dir.file("m-2.obj")},
       "ombrelta-design: --svg and --obj (solution 2) name one file, \"" + dir.file("m-2.obj") +
           "\": give each its own\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    const testing::Run run = run_design(with(kTwo, c.files));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");  // found before the first byte of the table
    EXPECT_TRUE(run.err.ends_with(c.want)) << run.err;
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"a-2.svg", "p.csv"}));
    EXPECT_EQ(read_file(dir.file("a-2.svg")), "old");
  }
}

// Solution 2's picture cannot be made (its name is a folder): nothing of the run is committed,
// not the table's meshes nor solution 1's picture.
TEST(OutputSet, AFurtherSolutionsFileThatCannotBeMadeStopsTheRunBeforeAnyCommit) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "a-2.svg");
  write_file(dir.file("m-main_reflector.stl"), "old");
  const testing::Run run = run_design(with(kTwo, {"--svg", dir.file("a.svg"), "--stl", dir.file("m.stl")}));
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.ends_with("cannot write \"" + dir.file("a-2.svg") + "\": Is a directory\n")) << run.err;
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"a-2.svg", "m-main_reflector.stl"}));
  EXPECT_EQ(read_file(dir.file("m-main_reflector.stl")), "old");
}

// A device takes solution 1 alone: no "/dev/null-2" beside it (the test may run as root), and a
// link to it gets no "-2" file in its folder either.
TEST(OutputSet, ADeviceGetsNoFilesOfFurtherSolutions) {
  ScratchDir dir;
  std::filesystem::create_symlink("/dev/null", dir.path() / "null.svg");
  const testing::Run run =
      run_design(with(kTwo, {"--svg", dir.file("null.svg"), "--points", "/dev/zero"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists("/dev/null-2"));
  EXPECT_EQ(listing(dir.path()), std::set<std::string>{"null.svg"});
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "null.svg"));
  EXPECT_NE(run.err.find("--svg: \"" + dir.file("null.svg") +
                         "\" is written straight (a device or a pipe): it takes solution 1 of 2, and no -2 file is made\n"),
            std::string::npos)
      << run.err;
}

// A run that fails (status 3) leaves every file as it was, those it could write included.
TEST(OutputSet, ARunThatFailsCommitsNothing) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ScratchDir dir;
  write_file(dir.file("p.svg"), "old picture");
  for (const char* name : {"a-main_reflector.stl", "a-subreflector.stl", "a.obj"}) write_file(dir.file(name), "old");
  const std::set<std::string> before = listing(dir.path());
  const std::vector<std::string> cases[] = {
      {"--points", "/dev/full", "--svg", dir.file("p.svg")},
      {"--stl", dir.file("a.stl"), "--obj", dir.file("a.obj"), "--svg", "/dev/full"},
  };
  for (const auto& files : cases) {
    SCOPED_TRACE(files[1]);
    const testing::Run run = run_design(with(kOne, files));
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.err.ends_with("cannot write \"/dev/full\": No space left on device\n")) << run.err;
    EXPECT_EQ(listing(dir.path()), before);
    EXPECT_EQ(read_file(dir.file("p.svg")), "old picture");
    EXPECT_EQ(read_file(dir.file("a-main_reflector.stl")), "old");
    EXPECT_EQ(read_file(dir.file("a.obj")), "old");
  }
}

// More files than any fixed table held: every temporary file is removed as a handler would.
TEST(OutputSet, EveryTemporaryFileGoesWhateverTheirNumber) {
  ScratchDir dir;
  std::vector<std::unique_ptr<cli::OutputFile>> files;
  for (int k = 0; k < 40; ++k) {
    std::string name = "f";
    name += std::to_string(k);  // by appends: GCC 12 warns falsely (-Wrestrict) on "f" + …
    files.push_back(std::make_unique<cli::OutputFile>(dir.file(name)));
  }
  ASSERT_EQ(listing(dir.path()).size(), 40u);
  cli::remove_temporary_files();
  EXPECT_TRUE(listing(dir.path()).empty());
}

// A folder moved while its temporary file is open: the file goes with it, and is removed (or
// renamed over its name) there.
TEST(OutputSet, AFolderRenamedDuringTheRunKeepsNoTemporaryFile) {
  ScratchDir dir;
  const std::filesystem::path first = dir.path() / "first";
  const std::filesystem::path second = dir.path() / "second";
  std::filesystem::create_directory(first);
  {
    const cli::OutputFile f((first / "x.svg").string());
    std::filesystem::rename(first, second);
    ASSERT_EQ(listing(second).size(), 1u);
    cli::remove_temporary_files();  // as a handler does
    EXPECT_TRUE(listing(second).empty());
  }
  {
    const cli::OutputFile f((second / "y.svg").string());
    std::filesystem::rename(second, first);
  }  // as a run that fails does
  EXPECT_TRUE(listing(first).empty());
  {
    cli::OutputSet set;
    set.open((first / "z.svg").string()).write("z");
    std::filesystem::rename(first, second);
    set.commit();
  }
  EXPECT_EQ(listing(second), std::set<std::string>{"z.svg"});
  EXPECT_EQ(read_file((second / "z.svg").string()), "z");
}

// Names as long as a folder takes (NAME_MAX, 255 bytes on most file systems), new or replaced.
TEST(OutputSet, ALongNameIsWritten) {
  for (const std::size_t length : {std::size_t{249}, std::size_t{252}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    ScratchDir dir;
    const std::string name = std::string(length - 4, 'a') + ".svg";
    for (const bool existing : {false, true}) {
      const testing::Run run = run_design(with(kOne, {"--svg", dir.file(name)}));
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(listing(dir.path()), std::set<std::string>{name}) << "existing: " << existing;
      EXPECT_TRUE(read_file(dir.file(name)).ends_with("</svg>\n"));
    }
  }
}

// A link that names a file not there yet is read against its own folder (not the working one):
// the file it names is made, and the link stays.
TEST(OutputSet, ADanglingLinkMakesTheFileItNames) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "links");
  std::filesystem::create_directory(dir.path() / "real");
  std::filesystem::create_symlink("../real/pic.svg", dir.path() / "links" / "pic.svg");
  const testing::Run run = run_design(with(kOne, {"--svg", dir.file("links/pic.svg")}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "links" / "pic.svg"));
  EXPECT_EQ(listing(dir.path() / "links"), std::set<std::string>{"pic.svg"});
  EXPECT_EQ(listing(dir.path() / "real"), std::set<std::string>{"pic.svg"});
  EXPECT_TRUE(read_file(dir.file("real/pic.svg")).ends_with("</svg>\n"));
}

// A rename that fails midway puts back every name: a replaced file (one named through a link
// included) from the link kept of it, a new one (one a dangling link names included) removed,
// the links as they were, and nothing hidden left.
TEST(OutputSet, ARenameThatFailsPutsEveryNameBack) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  write_file(dir.file("real/dish.obj"), "old obj");
  std::filesystem::create_symlink("real/dish.obj", dir.path() / "dish.obj");
  std::filesystem::create_symlink("real/rims.csv", dir.path() / "rims.csv");  // dangling
  write_file(dir.file("dish-main_reflector.stl"), "old main");
  const DoubleDesign d = mesh_test::design(mesh_test::kCases[0]);
  const cli::MeshPaths paths{dir.file("dish.stl"), dir.file("dish.obj"), dir.file("rims.csv")};
  const std::set<std::string> before = listing(dir.path());
  for (const int failing : {2, 4}) {  // the second STL, the rims: the last
    SCOPED_TRACE(failing);
    try {
      cli::write_mesh_files(paths, d, 1e-2 * d.DM, "m", {}, failing_rename(failing));
      ADD_FAILURE() << "no failure";
    } catch (const cli::WriteError& e) {
      EXPECT_EQ(e.error, EIO);
    }
    EXPECT_EQ(listing(dir.path()), before);
    EXPECT_EQ(listing(dir.path() / "real"), std::set<std::string>{"dish.obj"});
    EXPECT_EQ(read_file(dir.file("dish-main_reflector.stl")), "old main");
    EXPECT_EQ(read_file(dir.file("real/dish.obj")), "old obj");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "dish.obj"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "rims.csv"));
  }
}

// A link kept by an earlier process of the same id is no obstacle: the undo puts back the file's
// own old content, not that link's.
TEST(OutputSet, AStaleBackupOfTheSameProcessIdIsReplaced) {
  ScratchDir dir;
  write_file(dir.file("a"), "old");
  const std::string stale = ".a." + std::to_string(::getpid()) + ".bak";
  write_file(dir.file(stale), "stale");
  {
    cli::OutputSet set({}, failing_rename(2));
    set.open(dir.file("a")).write("new");
    set.open(dir.file("b")).write("new");
    EXPECT_THROW(set.commit(), cli::WriteError);
  }
  EXPECT_EQ(read_file(dir.file("a")), "old");
  EXPECT_EQ(listing(dir.path()), std::set<std::string>{"a"});
}

// A set committed whole: every replaced file keeps its permissions, and no kept link is left.
TEST(OutputSet, AReplacedFileKeepsItsModeAndNothingElseIsLeft) {
  ScratchDir dir;
  write_file(dir.file("a"), "old");
  write_file(dir.file("b"), "old");
  ::chmod(dir.file("a").c_str(), 0640);
  ::chmod(dir.file("b").c_str(), 0755);
  {
    cli::OutputSet set;
    for (const char* name : {"a", "b", "c"}) set.open(dir.file(name)).write(std::string("new ") + name);
    set.open(dir.file("unwritten"));  // opened, never written: its name is left alone
    set.commit();
  }
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"a", "b", "c"}));
  EXPECT_EQ(read_file(dir.file("b")), "new b");
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat(dir.file("b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// A signal that comes while the set is renamed waits for the set to be whole: the process then
// ends of it, with every file new and nothing hidden left. One that comes before (at a close)
// leaves every file old.
TEST(OutputSet, ASignalLeavesTheWholeOldSetOrTheWholeNewOne) {
  for (const bool during_commit : {true, false}) {
    SCOPED_TRACE(during_commit ? "at the second rename" : "at the second close");
    ScratchDir dir;
    write_file(dir.file("a"), "old");
    write_file(dir.file("c"), "old");
    const pid_t child = ::fork();
    if (child == 0) {
      cli::install_signal_handlers();
      auto calls = std::make_shared<int>(0);
      const auto raise_second = [calls] {
        if (++*calls == 2) (void)::raise(SIGTERM);
      };
      cli::OutputSet set(
          [&](int fd) {
            if (!during_commit) raise_second();
            return ::close(fd);
          },
          [&](int folder, const char* from, const char* to) {
            if (during_commit) raise_second();
            return ::renameat(folder, from, folder, to);
          });
      for (const char* name : {"a", "b", "c"}) set.open(dir.file(name)).write("new");
      set.commit();
      ::_exit(0);
    }
    EXPECT_EQ(testing::wait_for(child), 128 + SIGTERM);
    if (during_commit) {
      EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"a", "b", "c"}));
      for (const char* name : {"a", "b", "c"}) EXPECT_EQ(read_file(dir.file(name)), "new") << name;
    } else {
      EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"a", "c"}));
      for (const char* name : {"a", "c"}) EXPECT_EQ(read_file(dir.file(name)), "old") << name;
    }
  }
}

// With standard error closed, no file of the run becomes descriptor 2 and takes its warnings.
TEST(OutputSet, AFileIsNeverStandardErrorWhenThatIsClosed) {
  ScratchDir dir;
  const std::string svg = dir.file("a.svg");
  testing::CaptureFile out;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(STDERR_FILENO);
    ::_exit(cli::run_command(with(kOne, {"--svg", svg}), out.fd(), STDERR_FILENO));
  }
  EXPECT_EQ(testing::wait_for(child), 0);
  const std::string picture = read_file(svg);
  EXPECT_TRUE(picture.ends_with("</svg>\n"));
  EXPECT_EQ(picture.find("ombrelta-design:"), std::string::npos);  // the design's warnings went nowhere
  EXPECT_FALSE(out.content().empty());
}

// The pool's threads block the signals a run handles, so that only the calling thread runs a
// handler; the calling thread's own mask is as it was.
TEST(OutputSet, ThePoolsThreadsLeaveSignalsToTheCallingThread) {
  std::atomic<int> deaf{0};
  std::atomic<int> made{0};
  engine::OrderedPool<int> pool(64, 4, 8, [&](std::int64_t) {
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    bool all = true;
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) all = all && ::sigismember(&mask, s) == 1;
    if (all) ++deaf;
    ++made;
    return 0;
  });
  ASSERT_GT(pool.started(), 0);
  pool.run([](int&) {});
  EXPECT_EQ(deaf.load(), made.load());
  EXPECT_EQ(made.load(), 64);
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_EQ(::sigismember(&mask, SIGINT), 0);
}

// The built program with a file size limit: the write fails in words, with status 3, and no
// temporary file is left.
TEST(OutputSet, AFileSizeLimitIsAFailedWrite) {
  ScratchDir dir;
  const testing::Run run = testing::run_tool(
      "bash", {"-c", "ulimit -f 8; exec '" + std::string(OMBRELTA_DESIGN_BINARY) +
                         "' F=1 To=45 Ds=0.2 Te=15 --mesh-tolerance 1e-4 --stl '" + dir.file("m.stl") + "' > /dev/null"});
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.err.ends_with("cannot write \"" + dir.file("m-main_reflector.stl") + "\": File too large\n"))
      << run.err;
  EXPECT_TRUE(listing(dir.path()).empty());
}

// --svg /dev/stdout adds the picture to standard output, wherever that goes: after the JSON in
// the file it was sent to, which stays the same file; /dev/fd/N is the descriptor N.
TEST(OutputSet, AStandardStreamIsWrittenStraight) {
  ScratchDir dir;
  const std::string binary = OMBRELTA_DESIGN_BINARY;
  write_file(dir.file("out.json"), "");
  struct stat before {};
  ASSERT_EQ(::stat(dir.file("out.json").c_str(), &before), 0);
  const testing::Run run = testing::run_tool(
      "bash", {"-c", "'" + binary + "' --json F=1 To=45 Ds=0.2 Te=15 --svg /dev/stdout --points /dev/fd/3 > '" +
                         dir.file("out.json") + "' 3> '" + dir.file("p.csv") + "'"});
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat after {};
  ASSERT_EQ(::stat(dir.file("out.json").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  const std::string out = read_file(dir.file("out.json"));
  EXPECT_TRUE(out.starts_with("{") || out.starts_with("[")) << out.substr(0, 40);
  EXPECT_TRUE(out.ends_with("</svg>\n"));
  EXPECT_NE(out.find("\"quantities\""), std::string::npos);
  EXPECT_TRUE(read_file(dir.file("p.csv")).starts_with("surface,point,"));
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"out.json", "p.csv"}));
  // A descriptor that is not open is a file that cannot be written.
  const testing::Run closed = run_design(with(kOne, {"--svg", "/dev/fd/987"}));
  EXPECT_EQ(closed.status, 3);
  EXPECT_EQ(closed.err, "ombrelta-design: cannot write \"/dev/fd/987\": Bad file descriptor\n");
}

// A reader that leaves while the threads are at work: the run on 8 threads stops each thread at
// its next point, leaving the blocks of 64 points it was computing part-done. Had the threads
// gone on to the end of the blocks they held, every block begun would be whole: some block begun
// and not finished shows the stop within a point. The reader leaves (its end of the pipe is
// closed) from within the 200th point, so that threads are at work when the next write fails;
// the sweep is longer than the blocks the run may hold ahead, so blocks are always in hand then.
TEST(OutputSet, AReaderThatLeftStopsEveryThreadWithinAPoint) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // 12,501 points (0.2 to 0.3 by 8e-6): 196 blocks, more than the kBlockWindow held ahead.
  std::vector<std::atomic<int>> per_block(196);
  std::atomic<int> solved{0};
  cli::RunSeams seams;
  seams.point_solved = [&](std::int64_t point) {
    per_block[static_cast<std::size_t>((point - 1) / 64)].fetch_add(1, std::memory_order_relaxed);
    if (solved.fetch_add(1) + 1 == 200) ::close(pipe_fds[0]);
  };
  const int null = ::open("/dev/null", O_WRONLY);
  // In-process, a write to the pipe with no reader must fail with EPIPE, not end the test.
  void (*const before)(int) = std::signal(SIGPIPE, SIG_IGN);
  const int status = cli::run_command(
      {"--jobs", "8", "--csv", "F=1", "To=45", "Te=15", "--sweep", "Ds=0.2:0.3:0.000008"},
      pipe_fds[1], null, {}, seams);
  std::signal(SIGPIPE, before);
  ::close(null);
  ::close(pipe_fds[1]);
  EXPECT_EQ(status, 3);
  int begun = 0;
  int part_done = 0;
  for (const std::atomic<int>& n : per_block) {
    begun += n.load() > 0 ? 1 : 0;
    part_done += n.load() > 0 && n.load() < 64 ? 1 : 0;
  }
  // On a machine so loaded that the threads filled every block a run holds ahead (kBlockWindow)
  // before the calling thread wrote again, every thread was waiting, none within a point: there is
  // nothing to see.
  if (part_done == 0 && begun >= engine::kBlockWindow) GTEST_SKIP() << "the threads had filled every block a run holds ahead";
  EXPECT_GT(part_done, 0);
}

// The designs that a mesh file cannot hold: coordinates beyond a float, or a subreflector that
// the design's own scale folds flat in double. Neither is meshed, in words, with status 5.
TEST(OutputSet, ADesignBeyondFloatsIsNotMeshed) {
  const struct {
    std::vector<std::string> design;
    const char* want;  // in the message; empty: none needed
    bool or_no_design = false;  // status 4 (no design) will do as well as 5 (not meshed)
  } cases[] = {
      // The dialogue's float search, evaluated in double by the primary variant: a subreflector of
      // 0.2 beside lengths of 1e38 has all its vertices at one point. The secondary variant's search
      // finds no physical design at all.
      {{"--solver", "dialogue", "F=1e38", "To=35.09", "Ds=0.2138", "Te=12.74"}, "cannot be meshed ("},
      {{"F=1e39", "To=45", "Ds=2e38", "Te=15"},
       "cannot be meshed (its coordinates do not fit the 32-bit floats of a mesh file)"},
      {{"To=1.4e-45", "Lm=51.98", "Ds=8.78", "Dm=100.32"}, "", true},  // no design, or none a file can hold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.design[0]);
    ScratchDir dir;
    const testing::Run run = run_design(with(c.design, {"--stl", dir.file("a.stl"), "--obj", dir.file("a.obj")}));
    EXPECT_TRUE(run.status == 5 || (c.or_no_design && run.status == 4)) << run.status << run.err;
    EXPECT_NE(run.err.find(c.want), std::string::npos) << run.err;
    EXPECT_TRUE(listing(dir.path()).empty());
  }
}

// A file far larger than a piece is handed on in pieces of about kPieceBytes, never whole, and
// is the same file as the one made from meshes held whole.
TEST(OutputSet, AMeshFileIsWrittenInPieces) {
  const DoubleDesign d = mesh_test::design(mesh_test::kCases[0]);
  const MeshPlan plan = plan_meshes(d, 5e-6 * d.DM, "m");
  ASSERT_EQ(plan.fault, MeshFault::kNone);
  std::string bytes;
  std::size_t pieces = 0;
  std::size_t largest = 0;
  engine::write_stl(RingMaker(d, Reflector::kMain, plan.main_rings), Reflector::kMain, plan.frame,
                 [&](std::string_view piece) {
                   bytes += piece;
                   ++pieces;
                   largest = std::max(largest, piece.size());
                 });
  ASSERT_GT(bytes.size(), 3 * engine::kPieceBytes);
  EXPECT_GE(pieces, bytes.size() / (engine::kPieceBytes + 50 * 12 * std::size_t{kMaxRings}));
  EXPECT_LE(largest, engine::kPieceBytes + 50 * 12 * std::size_t{kMaxRings});  // a piece and one annulus
  EXPECT_EQ(bytes, engine::mesh_stl(mesh_antenna(d, 5e-6 * d.DM, "m"), Reflector::kMain));
}

}  // namespace
}  // namespace ombrelta

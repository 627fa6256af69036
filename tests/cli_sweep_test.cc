// Sweeps and grids of ombrelta-design: the same bytes on one thread and on many, the first sweep
// outermost, no rows, the progress line in a run, the threads taken by default, the order in which
// blocks of rows are handed back, and an output that cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <string>
#include <vector>

#include "cli/progress.h"
#include "cli/run.h"
#include "cli_test_support.h"
#include "engine/ordered_pool.h"
#include "engine/study.h"
#include "geometry/arith.h"
#include "geometry/sweep.h"

namespace ombrelta {
namespace {

using cli::Progress;
using testing::run_design;

// Option 2 over focal lengths and feed angles: designs that close, designs whose root search
// complains, and designs that are not a number, 1275 of them.
const std::vector<std::string> kGrid = {"Dm=1", "Ds=0.1", "--sweep", "F=0.5:3:0.05", "--sweep", "Te=8:20:0.5"};

// The same grid for the complete solver, with F up to 1.5 in place of 3: 1275 points again, 20
// blocks of rows, of which 20 points have no design. A point with no design costs the complete
// solver milliseconds where a design costs microseconds (its feasible intervals are searched),
// and kGrid's 459 of them made this test take seconds on every run of the suite for nothing more
// than a few of them prove: their rows, numbered with the others, in the same order on any number
// of threads.
const std::vector<std::string> kCompleteGrid = {"Dm=1", "Ds=0.1", "--sweep", "F=0.5:1.5:0.02", "--sweep", "Te=8:20:0.5"};

TEST(DesignSweep, AGridGivesTheSameBytesOnOneThreadAndOnMany) {
  const std::vector<std::vector<std::string>> formats = {{"--csv"}, {"--json", "--check"}, {"--check"}};
  for (const bool dialogue : {true, false})
  for (const auto& format : formats) {
    std::vector<std::string> args = dialogue ? kGrid : kCompleteGrid;
    args.insert(args.end(), format.begin(), format.end());
    // The complete solver renumbers its rows as they are written: the row numbers too must not
    // depend on the threads.
    if (dialogue) args.insert(args.end(), {"--solver", "dialogue"});
    SCOPED_TRACE(::testing::PrintToString(args));
    std::vector<std::string> one = args;
    one.insert(one.end(), {"--jobs", "1"});
    const testing::Run single = run_design(one);
    // The dialogue's designs that do not close fail their checks; the complete solver's points
    // with no design are rows of their own, not checked.
    ASSERT_EQ(single.status, dialogue && format.back() == "--check" ? 1 : 0);
    // Rows that do not close.
    if (dialogue) {
      ASSERT_NE(single.out.find(format[0] == "--json" ? "null" : format[0] == "--csv" ? ",not finite," : "nan"),
                std::string::npos);
    } else {
      ASSERT_NE(single.out.find(format[0] == "--json" ? R"("solutions":0)" : "no design"), std::string::npos);
    }
    for (const std::string jobs : {"2", "7", ""}) {  // "": one thread per core
      std::vector<std::string> many = args;
      if (!jobs.empty()) many.insert(many.end(), {"--jobs", jobs});
      const testing::Run run = run_design(many);
      EXPECT_EQ(run.status, single.status) << jobs;
      EXPECT_TRUE(run.out == single.out) << jobs;  // not printed: megabytes
      EXPECT_TRUE(run.err == single.err) << jobs;
    }
  }
}

TEST(DesignSweep, TheFirstSweepIsOutermost) {
  const testing::Run run = run_design({"--json", "F=1", "Ds=0.1", "--sweep", "To=30:40:5", "--sweep", "Te=10:20:5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto objects = testing::json_objects(run.out);
  ASSERT_EQ(objects.size(), 9u);
  for (std::size_t k = 0; k < objects.size(); ++k) {
    const nlohmann::json& q = objects[k]["quantities"];
    EXPECT_NEAR(q["THO"].get<double>(), 30.0 + 5.0 * static_cast<double>(k / 3), 1e-4) << k;
    EXPECT_NEAR(q["THE"].get<double>(), 10.0 + 5.0 * static_cast<double>(k % 3), 1e-4) << k;
    EXPECT_EQ(objects[k]["swept"], nlohmann::json({"THO", "THE"}));
  }
}

TEST(DesignSweep, ARangeWithNoRowsGivesTheHeaderAlone) {
  // 40 down to 30 by +5, and 10 to 9.5 by 1: (stop − start)/step + 1.4 is below 1.
  for (const std::string range : {"To=40:30:5", "To=10:9.5:1"}) {
    const testing::Run run = run_design({"--csv", "F=1", "Ds=0.1", "Te=15", "--sweep", range});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(testing::lines_of(run.out).size(), 1u) << run.out;
    EXPECT_EQ(run.err, "ombrelta-design: the sweep gives no designs: its stop lies more than 0.4 step behind its start\n");
  }
}

// ---- The progress line -------------------------------------------------------------------------

// What a stream shows with the progress lines and their removals taken out, and how many lines
// were drawn. Each line must be taken away again, or drawn over, before anything else comes and
// before the end: a line that runs on into other output, or is left at the end, fails the test.
struct Unprogressed {
  std::string rest;
  int drawn = 0;
};

Unprogressed without_progress(const std::string& stream, std::int64_t total) {
  const std::string start = "\rombrelta-design: ";
  const std::string clear = "\r\x1b[K";
  const std::string of = " of " + std::to_string(total) + " designs (";
  Unprogressed u;
  std::int64_t last_done = 0;
  for (std::size_t at = 0; at < stream.size();) {
    if (stream.compare(at, clear.size(), clear) == 0) {
      at += clear.size();
      continue;
    }
    if (stream.compare(at, start.size(), start) != 0) {
      u.rest += stream[at++];
      continue;
    }
    // "\rombrelta-design: DONE of TOTAL designs (PERCENT%), RATE designs/s, TIME left\x1b[K", DONE
    // growing, PERCENT its share.
    const std::size_t number = at + start.size();
    const std::size_t of_at = stream.find(of, number);
    const std::size_t end = stream.find("%)", number);
    const std::size_t line_end = stream.find("\x1b[K", number);
    EXPECT_NE(of_at, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    if (of_at == std::string::npos || end == std::string::npos) return u;
    const std::int64_t done = std::stoll(stream.substr(number, of_at - number));
    EXPECT_GT(done, last_done);
    EXPECT_LT(done, total);
    EXPECT_EQ(std::stoll(stream.substr(of_at + of.size(), end - of_at - of.size())), done * 100 / total);
    last_done = done;
    ++u.drawn;
    EXPECT_NE(line_end, std::string::npos);
    if (line_end == std::string::npos) return u;
    at = line_end + 3;
    EXPECT_TRUE(stream.compare(at, 1, "\r") == 0) << "the progress line is left, or runs on into: " << stream.substr(at, 40);
  }
  return u;
}

// A clock on which a second passes whenever it is read: every update draws the line.
Progress::Now fast_clock() {
  return [t = Progress::Clock::time_point{}]() mutable { return t += std::chrono::seconds(1); };
}

TEST(DesignSweep, TheProgressLineMakesWayForEveryWarningAndEveryRow) {
  // The text form: the rows on standard output, the root finder's warnings on standard error,
  // both on one terminal, as a user sees them.
  std::vector<std::string> args = kGrid;
  args.insert(args.end(), {"--jobs", "3", "--solver", "dialogue"});
  testing::CaptureFile plain;
  ASSERT_EQ(cli::run_command(args, plain.fd(), plain.fd()), 0);
  testing::CaptureFile screen;
  ASSERT_EQ(cli::run_command(args, screen.fd(), screen.fd(), {fast_clock(), true}), 0);
  const Unprogressed u = without_progress(screen.content(), 1275);
  EXPECT_GT(u.drawn, 10);
  EXPECT_TRUE(u.rest == plain.content());  // not printed: some hundred kilobytes
  EXPECT_NE(plain.content().find("ombrelta-design: row "), std::string::npos);  // there are warnings
}

// The built command, whose progress waits for a second that a run here may or may not take:
// whatever it drew on a terminal it has taken away at the end, and on a file it draws nothing.
TEST(DesignSweep, TheBuiltCommandLeavesATerminalClearAndAFileWithoutProgress) {
  const std::vector<std::string> args = {"--csv", "F=1", "Ds=0.1", "--sweep", "To=30:60:1", "--sweep", "Te=10:20:1"};
  testing::RunOptions on_terminal = testing::design_binary(args);
  on_terminal.terminal = testing::TerminalAt::kError;
  const testing::Run terminal = testing::run_process(on_terminal);
  if (terminal.status == 125) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(terminal.status, 0);
  EXPECT_EQ(testing::lines_of(terminal.out).size(), 1u + 31 * 11);
  const Unprogressed u = without_progress(terminal.err, 31 * 11);
  EXPECT_EQ(u.rest, "");

  const testing::Run file = testing::run_process(testing::design_binary(args));
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.out, terminal.out);
  EXPECT_EQ(file.err, "");
}

// The threads a sweep takes without --jobs, in a child whose CPUs are `cpus` (none: as this
// process has them).
int default_jobs_on(const std::vector<int>& cpus) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (!cpus.empty()) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (const int cpu : cpus) CPU_SET(cpu, &set);
      if (::sched_setaffinity(0, sizeof set, &set) != 0) ::_exit(255);
    }
    ::_exit(std::min(engine::default_jobs(), 254));
  }
  return testing::wait_for(child);
}

TEST(DesignSweep, ByDefaultASweepTakesOneThreadPerCpuItMayRunOn) {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &mine)) allowed.push_back(cpu);
  }
  ASSERT_FALSE(allowed.empty());
  EXPECT_EQ(default_jobs_on({}), std::min(static_cast<int>(allowed.size()), 254));
  EXPECT_EQ(default_jobs_on({allowed.front()}), 1);  // as under taskset -c with one CPU
  if (allowed.size() >= 3) {
    EXPECT_EQ(default_jobs_on({allowed.front(), allowed.back()}), 2);
  }
}

TEST(DesignSweep, BlocksAreHandedBackInRowOrder) {
  std::vector<std::int64_t> seen;
  engine::run_in_blocks(
      1000, 8, 7,
      [](engine::Block& b) {
        for (std::int64_t r = b.first; r < b.first + b.count; ++r) b.out += std::to_string(r) + " ";
      },
      [&](engine::Block& b) {
        std::int64_t r = b.first;
        for (std::size_t at = 0; at < b.out.size(); at = b.out.find(' ', at) + 1) {
          EXPECT_EQ(std::stoll(b.out.substr(at)), r++);
          seen.push_back(r - 1);
        }
      });
  ASSERT_EQ(seen.size(), 1000u);
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<std::int64_t>(i) + 1);
}

TEST(DesignSweep, AFailureInABlockStopsTheThreads) {
  std::int64_t emitted = 0;
  const auto count = [&](engine::Block& b) { emitted += b.count; };
  EXPECT_THROW(engine::run_in_blocks(
                   100000, 8, 10,
                   [](engine::Block& b) {
                     if (b.first > 500) throw std::runtime_error("no memory");
                   },
                   count),
               std::runtime_error);
  EXPECT_LE(emitted, 500);
  std::atomic<std::int64_t> computed = 0;
  EXPECT_THROW(engine::run_in_blocks(
                   100000, 8, 10, [&](engine::Block& b) { computed += b.count; },
                   [](engine::Block& b) {
                     if (b.first > 20) throw std::runtime_error("cannot write");
                   }),
               std::runtime_error);
  EXPECT_LT(computed, 100000);  // the threads stopped well before the end
}

TEST(DesignSweep, AnOutputThatCannotBeWrittenEndsTheRunWithStatus3) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  testing::CaptureFile err;
  const int status = cli::run_command({"--csv", "F=1", "Ds=0.1", "Te=15", "--sweep", "To=30:60:1"}, full, err.fd());
  ::close(full);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(err.content(), "ombrelta-design: cannot write standard output: No space left on device\n");
}

// Standard error carries no data: full, it ends nothing, and the data are written whole.
TEST(DesignSweep, AFullStandardErrorDoesNotStopTheData) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  testing::CaptureFile plain_out;
  testing::CaptureFile plain_err;
  ASSERT_EQ(cli::run_command(kGrid, plain_out.fd(), plain_err.fd()), 0);
  ASSERT_NE(plain_err.content(), "");  // the grid has warnings
  testing::CaptureFile out;
  EXPECT_EQ(cli::run_command(kGrid, out.fd(), full), 0);
  ::close(full);
  EXPECT_TRUE(out.content() == plain_out.content());
}

// A reader that leaves early (`| head -1`): status 3 and nothing said, and the --svg file that
// the run would have written is not left behind, half written or empty.
TEST(DesignSweep, AReaderThatLeavesEarlyEndsTheRunQuietlyWithStatus3) {
  testing::ScratchDir dir;
  const std::string svg = dir.file("s.svg");
  const std::string script = "set -o pipefail; '" + std::string(OMBRELTA_DESIGN_BINARY) + "' --svg '" + svg +
                             "' --csv Dm=1 Ds=0.1 --sweep F=0.5:3:0.001 --sweep Te=8:20:0.5 | head -c 1 >/dev/null";
  const testing::Run run = testing::run_tool("bash", {"-c", script});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(std::filesystem::exists(svg));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // no temporary file either
}

// Threads that cannot be started: the run goes on with those that could, or with the calling
// thread alone, says so before anything is written, and writes the same bytes.
TEST(DesignSweep, ARunGoesOnWithTheThreadsThatCouldBeStarted) {
  std::vector<std::string> args = kGrid;
  args.insert(args.end(), {"--csv", "--jobs", "7"});
  const testing::Run all = run_design(args);
  ASSERT_EQ(all.status, 0);
  for (const int allowed : {2, 0}) {
    SCOPED_TRACE(allowed);
    int started = 0;
    cli::RunSeams seams;
    seams.start_thread = [&](std::function<void()> work) {
      if (started == allowed) throw std::system_error(EAGAIN, std::generic_category());
      ++started;
      return std::thread(std::move(work));
    };
    testing::CaptureFile out;
    testing::CaptureFile err;
    EXPECT_EQ(cli::run_command(args, out.fd(), err.fd(), {}, seams), 0);
    EXPECT_TRUE(out.content() == all.out);
    const std::string said = "ombrelta-design: warning: " + std::to_string(allowed) +
                             " of 7 threads could be started; the run goes on with " +
                             (allowed == 0 ? std::string("this thread alone") : std::to_string(allowed)) + "\n";
    EXPECT_TRUE(err.content().starts_with(said)) << err.content().substr(0, 200);
    EXPECT_TRUE(err.content().substr(said.size()) == all.err);
  }
}

// However many threads, no more items are made ahead of the one handed back last than the
// window holds: the memory of a run does not grow with --jobs.
TEST(DesignSweep, ThePoolMakesNoMoreThanItsWindowAhead) {
  constexpr std::int64_t kWindow = 8;
  std::atomic<std::int64_t> taken = 0;
  std::atomic<std::int64_t> furthest_ahead = 0;
  engine::OrderedPool<std::int64_t> pool(
      5000, 64, kWindow,
      [&](std::int64_t i) {
        std::int64_t ahead = i - taken.load();
        std::int64_t seen = furthest_ahead.load();
        while (ahead > seen && !furthest_ahead.compare_exchange_weak(seen, ahead)) {
        }
        return i;
      });
  EXPECT_EQ(pool.started(), kWindow);  // no more threads than the window has room for
  std::int64_t next = 0;
  pool.run([&](std::int64_t& i) {
    EXPECT_EQ(i, next++);
    taken = i + 1;
    std::this_thread::yield();
  });
  EXPECT_EQ(next, 5000);
  // Item i is made only once item i − window has been handed back (taken may lag by one).
  EXPECT_LE(furthest_ahead.load(), kWindow);
}

// A swept angle is formed as the dialogue forms it: (i − 1)·step + start in the evaluation
// type, times DTR, and stored once. Row 7 of To = 45 by 0.001: 45.006 degrees.
TEST(DesignSweep, ASweptAngleIsRoundedOnceAfterTheDegreeFactor) {
  const float step = 0.001f;
  const float start = 45.0f;
  const Wide degrees = Wide{6} * wide(step) + wide(start);
  const float once = narrow(degrees * wide(DTR));
  const float twice = narrow(wide(narrow(degrees)) * wide(DTR));
  EXPECT_EQ(sweep_value(7, start, step, true), once);
  if (!kSecondaryVariant) {
    EXPECT_NE(once, twice);  // row 7 tells the two apart
  }
  // And through the command, row 7 of the sweep holds that angle.
  cli::Request r;
  r.option = 1;
  r.fixed = {{Param::kF, 1}, {Param::kDS, 0.2f}, {Param::kTHE, 15}};
  r.sweeps = {{Param::kTHO, start, 46, step, sweep_rows(start, 46, step)}};
  EXPECT_EQ(r.sweeps[0].rows, 1001);
  EXPECT_EQ(engine::solve_row(r, 7).g.THO, once);
}

}  // namespace
}  // namespace ombrelta

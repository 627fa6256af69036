// The built program as a user runs it, beside its floor, for both build variants:
//   - a sweep of each option, standard input from a file, standard output and the report file on
//     disk, beside sweep_floor (sweep_floor.cc) of the same variant: the same rows solved by the
//     same engine with two write(2) calls of 42 bytes per row and nothing else; with the peak
//     resident size of both at several row counts, which must not grow with them;
//   - the start-up of a run to the first option menu and out (option 0), and of a run of one
//     design, beside a C program that only writes the same bytes (write_lines.c, checked byte for
//     byte before the run).
// Each benchmark runs its two sides in turn within every iteration, so that a drift in the
// machine's speed affects both alike. Every run goes through run_measured (run_measured.c), which
// reports the elapsed time, the peak resident size and the exit status. Each sweep run is checked
// before it counts: exit status 0, no root-finder pause on the console, and every row in the
// report file; the floor must have made the same number of rows without a pause. All files live
// in a temporary folder and are removed after each run.
//
// What is checked of a run does not depend on the console's bytes beyond the pause message, so
// that the secondary variant's own console lines leave the benchmark as it is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "ratio_reporter.h"

namespace ombrelta::bench {
namespace {

namespace fs = std::filesystem;

/// One build variant: its program and its floor.
struct Variant {
  std::string name;
  std::string program;
  std::string floor;
};

const Variant kVariants[] = {
    {"primary", OMBRELTA_BINARY, SWEEP_FLOOR_BINARY},
    {"secondary", SECONDARY_OMBRELTA_BINARY, SECONDARY_SWEEP_FLOOR_BINARY},
};

std::vector<std::string> floor_command(const Variant& v, const SweepCase& c, int rows) {
  std::vector<std::string> command = {v.floor, std::to_string(c.option), std::to_string(c.choice)};
  command.insert(command.end(), c.typed.begin(), c.typed.end());
  command.push_back(shortest(c.start));
  command.push_back(shortest(stop_for(c, rows)));
  command.push_back(shortest(c.step));
  command.emplace_back("report.txt");
  return command;
}

void check_floor_run(const std::string& what, int rows, const TempDir& dir, const Measured& m) {
  if (m.status == 3) die(what + ": a row of the floor paused in the root finder; choose another range");
  if (m.status != 0) die(what + ": the floor's exit status " + std::to_string(m.status));
  const std::uintmax_t bytes = std::uintmax_t{42} * static_cast<std::uintmax_t>(rows);
  if (fs::file_size(dir.file("console.out")) != bytes || fs::file_size(dir.file("report.txt")) != bytes) {
    die(what + ": the floor made another number of rows; choose another range");
  }
}

// Each iteration runs the program's sweep, then its floor. The time is the program's; the
// counters give both per row, the rows per second of both, and both peak resident sizes.
void BM_Sweep(benchmark::State& state, const Variant& v, const SweepCase& c, int rows) {
  const std::string what = v.name + " " + c.name;
  TempDir dir;
  const std::string input = sweep_input(c, rows);
  const std::vector<std::string> floor = floor_command(v, c, rows);
  SideTotal program;
  SideTotal floor_side;
  for (auto _ : state) {
    const Measured m = run_dialogue_sweep(what, dir, v.program, input, static_cast<std::size_t>(rows));
    const Measured f = run_measured(dir, "/dev/null", "console.out", floor);
    check_floor_run(what, rows, dir, f);
    dir.clear();
    state.SetIterationTime(m.seconds);
    program.add(m);
    floor_side.add(f);
  }
  const double n = static_cast<double>(rows) * static_cast<double>(state.iterations());
  set_side_counters(state, program, n, "program_ns", "peak_rss_KiB");
  set_side_counters(state, floor_side, n, "floor_ns", "floor_peak_rss_KiB");
  state.counters["rows_per_s"] = n / program.seconds;
  state.counters["floor_rows_per_s"] = n / floor_side.seconds;
}

// The start-ups: the program ended at once at the option menu, and one design (the worked
// design of option 1, no sweep) before it ends.
const StartupCase kStartups[] = {
    {"startup/option0", {OMBRELTA_BINARY}, "report.txt\n0\n", "report.txt", true},
    {"startup/one_design", {OMBRELTA_BINARY}, "report.txt\n1\n1\n45\n0.2\n15\nn\n0\n", "report.txt", true},
};

void register_all(RatioReporter& reporter) {
  constexpr int kRows = 200000;
  for (const Variant& v : kVariants) {
    for (const SweepCase& c : kSweepCases) {
      // The smaller runs show that the peak resident size does not grow with the row count.
      for (const int rows : {2000, 20000, kRows}) {
        const std::string name = "sweep/" + v.name + "/" + c.name + "/rows:" + std::to_string(rows);
        register_runs(name, 5, [&v, &c, rows](benchmark::State& state) { BM_Sweep(state, v, c, rows); });
        reporter.pair(name.substr(6) + ", per row", name, "program_ns", "floor_ns", rows == kRows ? 1.15 : 0);
      }
    }
  }
  for (const StartupCase& c : kStartups) {
    register_startup(reporter, c, c.name, c.name == "startup/one_design" ? 1.1 : 0);
  }
}

}  // namespace
}  // namespace ombrelta::bench

int main(int argc, char** argv) { return ombrelta::bench::run_benchmarks(argc, argv, ombrelta::bench::register_all); }

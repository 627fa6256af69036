// ombrelta-design as a script runs it, beside what it replaces or what bounds it:
//   - a --csv sweep of 200,000 rows (options 1 and 5) beside the same sweep through the dialogue
//     of ombrelta, both to files on disk; ombrelta-design on one thread and on all cores;
//   - a 1000 × 1000 grid (option 1, F and To) on all cores beside one core, whose bytes must be
//     the same, and beside the grid cut into one slice per core, each run at once by a
//     single-threaded process of its own;
//   - the same grid through the complete solver (the default) beside the dialogue's float solver
//     (--solver dialogue), both on all cores: the complete solver's goal is within 2x;
//   - the start-up of one design beside a C program that only writes the same bytes
//     (write_lines.c, checked byte for byte before the run).
// As in program_bench, each benchmark runs its sides in turn within every iteration, every run
// goes through run_measured, and every run is checked before it counts: exit status 0, every row
// written, and no row marked with a warning or a non-finite value.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/options.h"
#include "geometry/sweep.h"
#include "process.h"
#include "ratio_reporter.h"

namespace ombrelta::bench {
namespace {

/// The cores this process may run on, as nproc counts them.
int cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) die("sched_getaffinity");
  return CPU_COUNT(&set);
}

std::string symbol(int option, int k) {
  return std::string(param_info(option_spec(option).prescribed[static_cast<std::size_t>(k)]).symbol);
}

/// The command line of the dialogue sweep `c` of `rows` rows: the varied value swept with the
/// same start, stop and step as typed, the other three as typed.
std::vector<std::string> design_sweep(const SweepCase& c, int rows, int jobs) {
  // The dialogue's solver: the same designs as the dialogue's sweep.
  std::vector<std::string> command = {OMBRELTA_DESIGN_BINARY, "--csv", "--solver", "dialogue", "--jobs",
                                      std::to_string(jobs)};
  for (int k = 0; k < 4; ++k) {
    if (k == c.choice - 1) {
      command.push_back("--sweep");
      command.push_back(symbol(c.option, k) + "=" + shortest(c.start) + ":" + shortest(stop_for(c, rows)) + ":" +
                        shortest(c.step));
    } else {
      command.push_back(symbol(c.option, k) + "=" + c.typed[static_cast<std::size_t>(k)]);
    }
  }
  return command;
}

// A CSV output: the header, then `rows` rows, each with the status "ok" (the 16th field).
void check_csv(const std::string& what, std::int64_t rows, const std::string& path, const Measured& m) {
  if (m.status != 0) die(what + ": exit status " + std::to_string(m.status));
  const std::string csv = read_file(path);
  std::int64_t lines = 0;
  std::size_t begin = 0;
  for (std::size_t end; (end = csv.find('\n', begin)) != std::string::npos; begin = end + 1, ++lines) {
    if (lines == 0) continue;  // the header
    const std::string_view line(csv.data() + begin, end - begin);
    std::size_t field = 0;
    for (int commas = 0; commas < 15 && field != std::string_view::npos; ++commas) {
      field = line.find(',', field);
      if (field != std::string_view::npos) ++field;
    }
    if (field == std::string_view::npos || line.substr(field, 3) != "ok,") {
      die(what + ": row " + std::to_string(lines) + " is not sound: " + std::string(line));
    }
  }
  if (begin != csv.size() || lines != rows + 1) die(what + ": not every row is written");
}

// Each iteration runs the dialogue's sweep, then ombrelta-design on one thread, then on all
// cores. The time is the dialogue's; the counters give the three per row.
void BM_CsvSweep(benchmark::State& state, const SweepCase& c, int rows) {
  const std::string what = "csv " + c.name;
  const int all = cores();
  TempDir dir;
  const std::string input = sweep_input(c, rows);
  SideTotal dialogue;
  SideTotal one;
  SideTotal many;
  for (auto _ : state) {
    const Measured d = run_dialogue_sweep(what, dir, OMBRELTA_BINARY, input, static_cast<std::size_t>(rows));
    const Measured o = run_measured(dir, "/dev/null", "sweep.csv", design_sweep(c, rows, 1));
    check_csv(what + ", one thread", rows, dir.file("sweep.csv"), o);
    dir.clear();
    const Measured m = run_measured(dir, "/dev/null", "sweep.csv", design_sweep(c, rows, all));
    check_csv(what + ", all cores", rows, dir.file("sweep.csv"), m);
    dir.clear();
    state.SetIterationTime(d.seconds);
    dialogue.add(d);
    one.add(o);
    many.add(m);
  }
  const double n = static_cast<double>(rows) * static_cast<double>(state.iterations());
  set_side_counters(state, dialogue, n, "dialogue_ns");
  set_side_counters(state, one, n, "design_1_ns", "peak_rss_KiB_1");
  set_side_counters(state, many, n, "design_all_ns", "peak_rss_KiB_all");
  state.counters["cores"] = all;
}

// The grid: option 1, the focal length from 1 by 0.000001 (outer) and the offset angle from 45°
// by 0.001° (inner), 1000 values each, the subreflector diameter 0.2 and the feed angle 15°.
constexpr int kGridSide = 1000;
const SweepCase kGridF{"grid F", 1, {"1", "45", "0.2", "15"}, 1, 1.0f, 0.000001f};
const SweepCase kGridTo{"grid To", 1, {"1", "45", "0.2", "15"}, 2, 45.0f, 0.001f};

std::string range(const SweepCase& c, int rows) {
  return shortest(c.start) + ":" + shortest(stop_for(c, rows)) + ":" + shortest(c.step);
}

std::vector<std::string> grid_command(int jobs, const SweepCase& outer, int outer_rows,
                                      const std::string& solver = "dialogue") {
  return {OMBRELTA_DESIGN_BINARY, "--csv", "--solver", solver, "--jobs", std::to_string(jobs),
          "--sweep", "F=" + range(outer, outer_rows), "--sweep", "To=" + range(kGridTo, kGridSide),
          "Ds=0.2", "Te=15"};
}

// The grid cut into `parts` slices of the outer sweep, each run by a process of its own on one
// thread: what the machine gives to as many independent single-threaded runs, the bound of any
// speed-up by threads. A slice starts at the value of its first row.
int slice_first(int k, int parts) { return k * kGridSide / parts + 1; }
int slice_rows(int k, int parts) { return slice_first(k + 1, parts) - slice_first(k, parts); }

std::vector<Run> grid_slices(int parts) {
  std::vector<Run> runs;
  for (int k = 0; k < parts; ++k) {
    const int first = slice_first(k, parts);
    const int rows = slice_rows(k, parts);
    SweepCase slice = kGridF;
    slice.start = sweep_value(first, kGridF.start, kGridF.step, false);
    runs.push_back(Run{"/dev/null", "slice" + std::to_string(k) + ".csv", grid_command(1, slice, rows)});
  }
  return runs;
}

// Each iteration runs the grid on all cores, then on one, and checks that both wrote the same
// bytes; then the slices, all at once. The time is that on all cores. Counters: each side's time
// per design, the all-core time times the number of cores (equal to the one-core time when the
// speed-up is linear), the speed-up of the threads and that of the independent processes.
void BM_Grid(benchmark::State& state) {
  const int all = cores();
  constexpr std::int64_t kDesigns = std::int64_t{kGridSide} * kGridSide;
  const std::vector<Run> slices = grid_slices(all);
  TempDir dir;
  double all_s = 0;
  double one_s = 0;
  double slices_s = 0;
  for (auto _ : state) {
    const Measured many = run_measured(dir, "/dev/null", "all.csv", grid_command(all, kGridF, kGridSide));
    check_csv("grid, all cores", kDesigns, dir.file("all.csv"), many);
    const Measured one = run_measured(dir, "/dev/null", "one.csv", grid_command(1, kGridF, kGridSide));
    check_csv("grid, one thread", kDesigns, dir.file("one.csv"), one);
    if (!same_bytes(dir.file("all.csv"), dir.file("one.csv"))) die("grid: all cores and one core differ");
    dir.clear();
    std::vector<Measured> parts;
    slices_s += run_together(dir, slices, parts);
    std::int64_t designs = 0;
    for (std::size_t k = 0; k < slices.size(); ++k) {
      const std::int64_t rows = std::int64_t{slice_rows(static_cast<int>(k), all)} * kGridSide;
      check_csv("grid slice " + std::to_string(k), rows, dir.file(slices[k].output), parts[k]);
      designs += rows;
    }
    if (designs != kDesigns) die("grid: the slices do not make the grid");
    dir.clear();
    state.SetIterationTime(many.seconds);
    all_s += many.seconds;
    one_s += one.seconds;
  }
  const double n = static_cast<double>(kDesigns) * static_cast<double>(state.iterations());
  state.counters["all_ns"] = all_s * 1e9 / n;
  state.counters["all_x_cores_ns"] = all_s * 1e9 / n * all;
  state.counters["one_ns"] = one_s * 1e9 / n;
  state.counters["slices_ns"] = slices_s * 1e9 / n;
  state.counters["speedup"] = one_s / all_s;
  state.counters["slices_speedup"] = one_s / slices_s;
  state.counters["cores"] = all;
}

// Each iteration runs the grid on all cores through the dialogue's float solver, then through
// the complete solver (one design per point here: every row ok). The time is the complete
// solver's; the counters give both per design.
void BM_GridSolvers(benchmark::State& state) {
  const int all = cores();
  constexpr std::int64_t kDesigns = std::int64_t{kGridSide} * kGridSide;
  TempDir dir;
  double dialogue_s = 0;
  double complete_s = 0;
  for (auto _ : state) {
    const Measured d = run_measured(dir, "/dev/null", "d.csv", grid_command(all, kGridF, kGridSide, "dialogue"));
    check_csv("grid, dialogue's solver", kDesigns, dir.file("d.csv"), d);
    dir.clear();
    const Measured c = run_measured(dir, "/dev/null", "c.csv", grid_command(all, kGridF, kGridSide, "complete"));
    check_csv("grid, complete solver", kDesigns, dir.file("c.csv"), c);
    dir.clear();
    state.SetIterationTime(c.seconds);
    dialogue_s += d.seconds;
    complete_s += c.seconds;
  }
  const double n = static_cast<double>(kDesigns) * static_cast<double>(state.iterations());
  state.counters["dialogue_ns"] = dialogue_s * 1e9 / n;
  state.counters["complete_ns"] = complete_s * 1e9 / n;
  state.counters["cores"] = all;
}

const StartupCase kStartup{"startup/one_design",
                           {OMBRELTA_DESIGN_BINARY, "F=1", "To=45", "Ds=0.2", "Te=15"},
                           "",
                           "",
                           false};

void register_all(RatioReporter& reporter) {
  constexpr int kRows = 200000;
  for (const SweepCase& c : kSweepCases) {
    if (c.option != 1 && c.option != 5) continue;
    const std::string name = "csv_sweep/" + c.name + "/rows:" + std::to_string(kRows);
    register_runs(name, 5, [&c](benchmark::State& state) { BM_CsvSweep(state, c, kRows); });
    reporter.pair(c.name + ", --jobs 1 / dialogue", name, "design_1_ns", "dialogue_ns", 1.0);
    reporter.pair(c.name + ", all cores / dialogue", name, "design_all_ns", "dialogue_ns", 1.0);
  }

  register_runs("grid/1000x1000", 3, BM_Grid);
  // Linear in the cores would be 1; 1.25 is a speed-up of 80 % of the cores.
  reporter.pair("grid, cores x all-core time / one-core", "grid/1000x1000", "all_x_cores_ns", "one_ns", 1.25);
  reporter.pair("grid, threads / as many processes", "grid/1000x1000", "all_ns", "slices_ns");
  register_runs("grid_solvers/1000x1000", 3, BM_GridSolvers);
  reporter.pair("grid, complete solver / dialogue's", "grid_solvers/1000x1000", "complete_ns", "dialogue_ns", 2.0);

  register_startup(reporter, kStartup, "startup, one design", 1.2);
}

}  // namespace
}  // namespace ombrelta::bench

int main(int argc, char** argv) { return ombrelta::bench::run_benchmarks(argc, argv, ombrelta::bench::register_all); }

// What the whole-program benchmarks share: a temporary folder, whole files read and written, a
// program run through run_measured (run_measured.c), a checked run of a dialogue sweep, the
// start-up pair of a program beside write_lines (write_lines.c), a C program that writes the same
// bytes and does nothing else, and the main that registers, runs and reports them.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ratio_reporter.h"

namespace ombrelta::bench {

/// Ends the benchmark program with a message: a run that fails its check must not count.
[[noreturn]] void die(const std::string& what);

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  /// Removes the files a run left, so that no run's output outlives its check.
  void clear() const;

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);
/// Whether two files hold the same bytes (read in chunks: the files may be large).
bool same_bytes(const std::string& a, const std::string& b);

/// What run_measured reports of one run.
struct Measured {
  double seconds = 0;  // from just before the start to the end of the wait
  long peak_kib = 0;   // the kernel's peak resident size of the program
  int status = -1;     // exit status, 128 + signal number after a signal
};

/// Runs `program` (its path, then its arguments) in `dir` through run_measured, standard input
/// from `input` and standard output to `output`, both relative to dir.
Measured run_measured(const TempDir& dir, const std::string& input, const std::string& output,
                      const std::vector<std::string>& program);

/// The runs of one side of a paired benchmark added up: their time and the largest peak resident
/// size among them.
struct SideTotal {
  double seconds = 0;
  long peak_kib = 0;
  void add(const Measured& m);
};

/// Sets the counter `time` to the side's time per operation in nanoseconds, over `operations` of
/// them in all the iterations, and, unless it is empty, the counter `peak` to its peak resident
/// size in KiB.
void set_side_counters(benchmark::State& state, const SideTotal& side, double operations, const std::string& time,
                       const std::string& peak = "");

/// One program run: standard input from `input`, standard output to `output`.
struct Run {
  std::string input;
  std::string output;
  std::vector<std::string> program;
};

/// Starts every run at once, each through run_measured, and waits for all of them. Returns the
/// seconds from before the first start to after the last end; `measured` gets each run's report.
double run_together(const TempDir& dir, const std::vector<Run>& runs, std::vector<Measured>& measured);

/// The float as the shortest decimal that reads back to it.
std::string shortest(float x);

/// The exit status, no root-finder pause on the console, and the rows of a dialogue sweep in its
/// report file (42 characters each, four F9.3 fields two blanks apart, then CR LF).
void check_dialogue_sweep(const std::string& what, std::size_t rows, const TempDir& dir, const Measured& m);

/// A sweep through the dialogue: the option's four values as typed, then the vary choice and
/// the range. Each range solves without a root-finder pause in both variants (the benchmarks
/// check it).
struct SweepCase {
  std::string name;
  int option;
  std::array<const char*, 4> typed;  // the prescribed values as typed, in the option's order
  int choice;                        // vary choice 1 to 4
  float start;
  float step;
};

/// One sweep of each option, in option order.
extern const std::span<const SweepCase> kSweepCases;

/// The stop, as typed, for which the sweep has exactly `rows` rows (in the primary's arithmetic).
float stop_for(const SweepCase& c, int rows);

/// The dialogue's input for the sweep of `rows` rows, written to report.txt, and the end.
std::string sweep_input(const SweepCase& c, int rows);

/// One run of a dialogue sweep of `rows` rows in `dir`: `input` (sweep_input) typed into
/// `program`, the console to console.out; checked as check_dialogue_sweep checks it, and its files
/// removed before it returns.
Measured run_dialogue_sweep(const std::string& what, const TempDir& dir, const std::string& program,
                            const std::string& input, std::size_t rows);

// -------------------------------------------------------------------------------------------------
// Start-up

/// One short run of a program and how the C writer repeats its bytes.
struct StartupCase {
  std::string name;
  std::vector<std::string> program;  // the program's path, then its arguments
  std::string input;                 // standard input
  std::string report;                // the report file the program writes, or empty for none
  bool write_per_line;               // the writer writes each line apart, else all in one write
};

/// Runs the case once, then write_lines with the bytes it wrote, and checks that both wrote the
/// same bytes; returns the writer's command line.
std::vector<std::string> startup_writer(const StartupCase& c);

/// Each iteration starts the program, then the writer. Counters: program_ns and writer_ns, the
/// median time of a run of each, and the peak resident size of each.
void BM_Startup(benchmark::State& state, const StartupCase& c, const std::vector<std::string>& writer);

/// Registers BM_Startup of `c` beside its writer (startup_writer) and its pair, `label`, in
/// `reporter`; a goal of 0 is none.
void register_startup(RatioReporter& reporter, const StartupCase& c, const std::string& label, double goal);

// -------------------------------------------------------------------------------------------------
// Registering and running

/// Registers `run`, a benchmark of whole program runs that sets the time of each iteration itself,
/// for `iterations` iterations, shown in milliseconds.
template <typename Benchmark>
void register_runs(const std::string& name, int iterations, Benchmark run) {
  benchmark::RegisterBenchmark(name.c_str(), std::move(run))
      ->UseManualTime()
      ->Iterations(iterations)
      ->Unit(benchmark::kMillisecond);
}

/// The main of a whole-program benchmark: Google Benchmark's flags, then the benchmarks and
/// pairs `register_all` declares, run and reported beside their floors. Returns the exit status.
int run_benchmarks(int argc, char** argv, const std::function<void(RatioReporter&)>& register_all);

}  // namespace ombrelta::bench

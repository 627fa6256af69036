// The built program as a user runs it, beside its floor:
//   - a sweep of many rows, standard output and the report file on disk, beside the same rows
//     solved in this process with two write(2) calls of 42 bytes per row and nothing else; with
//     the program's peak resident size at several row counts, which must not grow with them;
//   - the start-up to the first option menu and the end at once (option 0), beside a C program
//     that only writes the same bytes (startup_writer.c, checked byte for byte before the run).
// Each benchmark runs its two sides in turn within every iteration, so that a drift in the
// machine's speed affects both alike. Every program run goes through run_measured (see
// run_measured.c), which reports the elapsed time, the peak resident size and the exit status.
// Each sweep run is checked before it counts: exit status 0, no root-finder pause on the
// console, and every row in the report file. All files live in a temporary folder and are
// removed after each run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/option_dialogue.h"
#include "geometry/arith.h"
#include "geometry/design.h"
#include "geometry/solvers.h"
#include "ratio_reporter.h"

extern char** environ;

namespace ombrelta::bench {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "program_bench: %s\n", what.c_str());
  std::exit(1);
}

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "ombrelta-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) die("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  /// Removes the files a run left, so that no run's output outlives its check.
  void clear() const {
    for (const auto& entry : fs::directory_iterator(path_)) fs::remove(entry.path());
  }

 private:
  fs::path path_;
};

std::string read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) die("cannot read " + path);
  std::string bytes;
  char buffer[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

void write_file(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    die("cannot write " + path);
  }
  ::close(fd);
}

struct Measured {
  double seconds = 0;
  long peak_kib = 0;
  int status = -1;
};

constexpr int kTimeoutSeconds = 120;

// Runs `program` in `dir` through run_measured, standard input from `input`, standard output to
// `output` (both relative to dir).
Measured run_measured(const TempDir& dir, const std::string& input, const std::string& output,
                      const std::vector<std::string>& program) {
  std::vector<std::string> args = {RUN_MEASURED_BINARY, dir.path().string(), input, output,
                                   std::to_string(kTimeoutSeconds)};
  args.insert(args.end(), program.begin(), program.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) die("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) die("cannot start run_measured");
  std::string report;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  Measured m;
  long long ns = 0;
  if (std::sscanf(report.c_str(), "%lld %ld %d", &ns, &m.peak_kib, &m.status) != 3) die("run_measured failed");
  m.seconds = static_cast<double>(ns) * 1e-9;
  return m;
}

// ---------------------------------------------------------------------------------------------
// Sweeps

/// A sweep through the whole program: the option's four values as typed, then the vary choice.
struct SweepCase {
  std::string name;
  int option;
  void (*solver)(DesignGeometry&, const Pause&);
  const char* typed[4];  // the prescribed values as typed, in the option's order
  float DesignGeometry::*prescribed[4];
  bool angle[4];  // typed in degrees
  int choice;     // vary choice 1 to 4
  float start;
  float step;
};

const SweepCase kSweeps[] = {
    // Option 1, the focal length from 1 up: F, THO, DS, THE.
    {"option1", 1, ocageo1, {"1", "45", "0.2", "15"},
     {&DesignGeometry::F, &DesignGeometry::THO, &DesignGeometry::DS, &DesignGeometry::THE},
     {false, true, false, true}, 1, 1.0f, 0.000001f},
    // Option 5, the main-to-feed distance from 1 up: DM, DS, THE, DISTM.
    {"option5", 5, ocageo5, {"10", "2.2228", "10", "1.1074"},
     {&DesignGeometry::DM, &DesignGeometry::DS, &DesignGeometry::THE, &DesignGeometry::DISTM},
     {false, false, true, false}, 4, 1.0f, 0.000001f},
};

std::string shortest(float x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(x));
  return text;
}

// The stop, as typed, for which the sweep has exactly `rows` rows.
float stop_for(const SweepCase& c, int rows) {
  float stop = narrow(wide(c.start) + (rows - 1) * wide(c.step));
  if (sweep_rows(c.start, stop, c.step) != rows) die(c.name + ": no stop gives the row count");
  return stop;
}

std::string sweep_input(const SweepCase& c, int rows) {
  std::string in = "report.txt\n" + std::to_string(c.option) + "\n";
  for (const char* v : c.typed) in += std::string(v) + "\n";
  in += "y\n" + std::to_string(c.choice) + "\n";
  in += shortest(c.start) + " " + shortest(stop_for(c, rows)) + " " + shortest(c.step) + "\n";
  in += std::string(c.typed[c.choice - 1]) + "\nn\n0\n";
  return in;
}

// A sweep row in the report file: 42 characters, four F9.3 fields two blanks apart, CR LF.
std::size_t count_rows(std::string_view report) {
  std::size_t rows = 0;
  std::size_t begin = 0;
  for (std::size_t end; (end = report.find("\r\n", begin)) != std::string_view::npos; begin = end + 2) {
    const std::string_view line = report.substr(begin, end - begin);
    if (line.size() == 42 && line[5] == '.' && line[16] == '.' && line[27] == '.' && line[38] == '.') ++rows;
  }
  return rows;
}

void check_sweep_run(const SweepCase& c, int rows, const TempDir& dir, const Measured& m) {
  if (m.status != 0) die(c.name + ": exit status " + std::to_string(m.status));
  if (fs::file_size(dir.file("console.out")) > std::uintmax_t{200} * static_cast<std::uintmax_t>(rows) + 100000) {
    die(c.name + ": console output larger than the sweep can make");
  }
  if (read_file(dir.file("console.out")).find("rtflsp") != std::string::npos) {
    die(c.name + ": a row paused in the root finder; choose another range");
  }
  if (count_rows(read_file(dir.file("report.txt"))) != static_cast<std::size_t>(rows)) {
    die(c.name + ": the report file does not hold every row");
  }
}

bool g_paused = false;
const Pause kNotePause = [](std::string_view) { g_paused = true; };

// The floor of a sweep: the same rows solved in this process, each followed by two 42-byte
// write(2) calls to files on disk, and nothing else. Returns the seconds taken.
double sweep_floor(const SweepCase& c, int rows, const TempDir& dir) {
  DesignGeometry g;
  for (int k = 0; k < 4; ++k) {
    const float typed = std::strtof(c.typed[k], nullptr);
    g.*c.prescribed[k] = c.angle[k] ? narrow(wide(typed) * wide(DTR)) : typed;
  }
  const int v = c.choice - 1;
  char row[42];
  std::fill(std::begin(row), std::end(row), ' ');
  const int console = ::open(dir.file("console.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int report = ::open(dir.file("report.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (console < 0 || report < 0) die("cannot open the floor's files");
  g_paused = false;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= rows; ++i) {
    Wide value = static_cast<Wide>(i - 1) * wide(c.step) + wide(c.start);
    if (c.angle[v]) value = value * wide(DTR);
    g.*c.prescribed[v] = narrow(value);
    c.solver(g, kNotePause);
    g.CLR = cleara(g.F, g.C, g.THO, g.THS, g.ECC);
    g.XCEN = centero(g.F, g.THO, g.THS);
    benchmark::DoNotOptimize(g);
    if (::write(console, row, sizeof row) != sizeof row || ::write(report, row, sizeof row) != sizeof row) {
      die("floor write failed");
    }
  }
  const auto t1 = std::chrono::steady_clock::now();
  ::close(console);
  ::close(report);
  if (g_paused) die(c.name + ": a row paused in the root finder");
  return std::chrono::duration<double>(t1 - t0).count();
}

// Each iteration runs the program's sweep, then its floor. The time is the program's; the
// counters give both per row, the rows per second of both, and the program's peak resident size.
void BM_Sweep(benchmark::State& state, const SweepCase& c, int rows) {
  TempDir dir;
  const std::string input = sweep_input(c, rows);
  double program_s = 0;
  double floor_s = 0;
  long peak = 0;
  for (auto _ : state) {
    write_file(dir.file("input.txt"), input);
    const Measured m = run_measured(dir, "input.txt", "console.out", {OMBRELTA_BINARY});
    check_sweep_run(c, rows, dir, m);
    dir.clear();
    state.SetIterationTime(m.seconds);
    program_s += m.seconds;
    peak = std::max(peak, m.peak_kib);
    floor_s += sweep_floor(c, rows, dir);
    dir.clear();
  }
  const double n = static_cast<double>(rows) * static_cast<double>(state.iterations());
  state.counters["program_ns"] = program_s * 1e9 / n;
  state.counters["floor_ns"] = floor_s * 1e9 / n;
  state.counters["rows_per_s"] = n / program_s;
  state.counters["floor_rows_per_s"] = n / floor_s;
  state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}

// ---------------------------------------------------------------------------------------------
// Start-up

constexpr std::string_view kStartupInput = "report.txt\n0\n";

// Each iteration starts the program, then the C writer. The time is the program's; the counters
// give both, and the peak resident size of both.
void BM_Startup(benchmark::State& state) {
  TempDir dir;
  write_file(dir.file("input.txt"), kStartupInput);
  const std::vector<std::string> program = {OMBRELTA_BINARY};
  const std::vector<std::string> writer = {STARTUP_WRITER_BINARY, "report.txt"};
  double program_s = 0;
  double writer_s = 0;
  long program_peak = 0;
  long writer_peak = 0;
  for (auto _ : state) {
    const Measured m = run_measured(dir, "input.txt", "console.out", program);
    const Measured w = run_measured(dir, "input.txt", "console.out", writer);
    if (m.status != 0 || w.status != 0) die("a start-up run failed");
    state.SetIterationTime(m.seconds);
    program_s += m.seconds;
    writer_s += w.seconds;
    program_peak = std::max(program_peak, m.peak_kib);
    writer_peak = std::max(writer_peak, w.peak_kib);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["program_ns"] = program_s * 1e9 / n;
  state.counters["writer_ns"] = writer_s * 1e9 / n;
  state.counters["peak_rss_KiB"] = static_cast<double>(program_peak);
  state.counters["writer_peak_rss_KiB"] = static_cast<double>(writer_peak);
}

// The C writer is a fair comparison only if it writes exactly what the program writes.
void check_startup_writer() {
  TempDir a;
  TempDir b;
  write_file(a.file("input.txt"), kStartupInput);
  write_file(b.file("input.txt"), kStartupInput);
  if (run_measured(a, "input.txt", "console.out", {OMBRELTA_BINARY}).status != 0 ||
      run_measured(b, "input.txt", "console.out", {STARTUP_WRITER_BINARY, "report.txt"}).status != 0) {
    die("start-up run failed");
  }
  if (read_file(a.file("console.out")) != read_file(b.file("console.out")) ||
      read_file(a.file("report.txt")) != read_file(b.file("report.txt"))) {
    die("startup_writer does not write what ombrelta writes");
  }
}

}  // namespace
}  // namespace ombrelta::bench

int main(int argc, char** argv) {
  using namespace ombrelta::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  RatioReporter reporter;
  constexpr int kRows = 200000;
  for (const SweepCase& c : kSweeps) {
    // The smaller runs show that the peak resident size does not grow with the row count.
    for (const int rows : {2000, 20000, kRows}) {
      const std::string name = "sweep/" + c.name + "/rows:" + std::to_string(rows);
      benchmark::RegisterBenchmark(name.c_str(), BM_Sweep, std::cref(c), rows)
          ->UseManualTime()
          ->Iterations(5)
          ->Unit(benchmark::kMillisecond);
      reporter.pair(name.substr(6) + ", per row", name, "program_ns", "floor_ns", rows == kRows ? 1.25 : 0);
    }
  }

  check_startup_writer();
  benchmark::RegisterBenchmark("startup", BM_Startup)->UseManualTime()->Unit(benchmark::kMicrosecond);
  reporter.pair("startup to option 0 and out", "startup", "program_ns", "writer_ns");

  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

/*
 * Starts programs as child processes through a helper binary, reads back the one line of time,
 * peak memory and exit status it reports, and turns the results into benchmark counters. Runs work
 * in a TempDir: the input is written there, the program runs on it, and its console and report
 * files are checked before their figures count. Sweep cases are scripted as typed input whose row
 * count must reappear in the report; start-up cases are paired with a writer that replays the same
 * bytes. Nearly every failed check ends the process through die, so a bad run cannot become a
 * figure.
 */
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/arith.h"
#include "geometry/sweep.h"

// POSIX leaves this declaration to the program; posix_spawn below passes it on, so children run
// with this process's environment.
extern char** environ;

namespace ombrelta::bench {

namespace fs = std::filesystem;

// Does not return, and callers rely on that: the code after a failed check assumes the check held.
// std::exit does not unwind the stack, so a TempDir alive in a caller keeps its folder on disk.
void die(const std::string& what) {
  std::fprintf(stderr, "benchmark: %s\n", what.c_str());
  std::exit(1);
}

TempDir::TempDir() {
  // mkdtemp overwrites the six X's in place, so it needs a writable buffer; the string then holds
  // the real folder name.
  std::string pattern = (fs::temp_directory_path() / "ombrelta-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) die("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// Empties the folder but keeps it, so one TempDir can serve run after run.
void TempDir::clear() const {
  for (const auto& entry : fs::directory_iterator(path_)) fs::remove(entry.path());
}

std::string read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) die("cannot read " + path);
  // Bytes are appended by count, so NULs and CR LF pairs survive unchanged; the comparisons and
  // line splitting below depend on that. An empty file gives an empty string.
  std::string bytes;
  char buffer[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

// Replaces whatever the file held. The bytes go out in a single write, and a short count is
// treated as a failure, not continued.
void write_file(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    die("cannot write " + path);
  }
  ::close(fd);
}

namespace {

// Reads up to `size` bytes, fewer only at the end of the file.
std::size_t read_full(int fd, char* buffer, std::size_t size) {
  // A read may return fewer bytes than asked for before the end of the file, so it is repeated
  // until the buffer is full. same_bytes needs this to keep its two files in step.
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace

bool same_bytes(const std::string& a, const std::string& b) {
  // Files of different sizes are told apart without reading either.
  if (fs::file_size(a) != fs::file_size(b)) return false;
  const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  if (fa < 0 || fb < 0) die("cannot read " + a + " or " + b);
  constexpr std::size_t kChunk = 1 << 20;
  std::vector<char> ba(kChunk);
  std::vector<char> bb(kChunk);
  bool same = true;
  for (;;) {
    const std::size_t na = read_full(fa, ba.data(), kChunk);
    const std::size_t nb = read_full(fb, bb.data(), kChunk);
    if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0) {
      same = false;
      break;
    }
    // A short chunk marks the end of both files, as their counts were just found equal. A file of
    // exactly 1 MiB takes a second round, in which both counts are 0, and comes out as the same.
    if (na < kChunk) break;
  }
  ::close(fa);
  ::close(fb);
  return same;
}

constexpr int kTimeoutSeconds = 300;

namespace {

// A run_measured process started, whose one line of report is still to be read.
struct Started {
  pid_t pid;
  int report_fd;
};

// Starts the helper without waiting for it. The caller must pass the result to finish_measured,
// which closes the pipe and reaps the process.
Started start_measured(const TempDir& dir, const std::string& input, const std::string& output,
                       const std::vector<std::string>& program) {
  std::vector<std::string> args = {RUN_MEASURED_BINARY, dir.path().string(), input, output,
                                   std::to_string(kTimeoutSeconds)};
  args.insert(args.end(), program.begin(), program.end());
  // These pointers refer to the strings in args, so args must not change or go away before
  // posix_spawn has returned.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  // Both ends close on exec, so no child inherits a stray end of a pipe. The copy that adddup2
  // makes as descriptor 1 does stay open, and through it the helper's standard output becomes the
  // report.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) die("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // By now the parent's write end is closed. Were it left open, the read in finish_measured would
  // never see the end of the report.
  if (spawned != 0) die("cannot start run_measured");
  return Started{pid, pipe_fds[0]};
}

Measured finish_measured(const Started& started) {
  std::string report;
  char buffer[256];
  ssize_t n;
  // Reads up to end of file before waiting for the process, so the helper can never be stuck on a
  // full pipe while this side waits for it to exit.
  while ((n = ::read(started.report_fd, buffer, sizeof buffer)) > 0) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(started.report_fd);
  int status;
  while (::waitpid(started.pid, &status, 0) < 0) {
  }
  Measured m;
  long long ns = 0;
  // Three numbers are expected: nanoseconds, peak KiB, exit status. A report of "1500000 2048 0"
  // gives 0.0015 s, 2048 KiB and status 0. A nonzero status is not an error here; callers judge
  // it.
  if (std::sscanf(report.c_str(), "%lld %ld %d", &ns, &m.peak_kib, &m.status) != 3) die("run_measured failed");
  m.seconds = static_cast<double>(ns) * 1e-9;
  return m;
}

}  // namespace

Measured run_measured(const TempDir& dir, const std::string& input, const std::string& output,
                      const std::vector<std::string>& program) {
  return finish_measured(start_measured(dir, input, output, program));
}

// Times add up, but the peak is the largest of any single run: 1 s at 2000 KiB and 2 s at 1500 KiB
// give 3 s at 2000 KiB.
void SideTotal::add(const Measured& m) {
  seconds += m.seconds;
  peak_kib = std::max(peak_kib, m.peak_kib);
}

void set_side_counters(benchmark::State& state, const SideTotal& side, double operations, const std::string& time,
                       const std::string& peak) {
  // Nanoseconds per operation: 2 s over 1,000,000 operations gives 2000. The caller must pass a
  // nonzero count.
  state.counters[time] = side.seconds * 1e9 / operations;
  if (!peak.empty()) state.counters[peak] = static_cast<double>(side.peak_kib);
}

// Starts every run before waiting for any, so that they overlap, and returns the wall time from
// the first start to the last one reaped. The entries of measured follow the order of runs, not
// the order of finishing; what it held before is dropped.
double run_together(const TempDir& dir, const std::vector<Run>& runs, std::vector<Measured>& measured) {
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<Started> started;
  for (const Run& r : runs) started.push_back(start_measured(dir, r.input, r.output, r.program));
  measured.clear();
  for (const Started& s : started) measured.push_back(finish_measured(s));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string shortest(float x) {
  char text[32];
  // Nine significant digits are enough for any float to read back as the same float, so the
  // program sweeps exactly the values computed here: 1.0f becomes "1" and 0.2f becomes
  // "0.200000003".
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(x));
  return text;
}

namespace {

// Recognises a sweep row by its shape: 42 characters with decimal points at 5, 16, 27 and 38,
// eleven apart. Other report lines are passed over, and so is a last line without its CR LF. A
// change to the report's row format must be matched here.
std::size_t count_sweep_rows(std::string_view report) {
  std::size_t rows = 0;
  std::size_t begin = 0;
  for (std::size_t end; (end = report.find("\r\n", begin)) != std::string_view::npos; begin = end + 2) {
    const std::string_view line = report.substr(begin, end - begin);
    if (line.size() == 42 && line[5] == '.' && line[16] == '.' && line[27] == '.' && line[38] == '.') ++rows;
  }
  return rows;
}

}  // namespace

void check_dialogue_sweep(const std::string& what, std::size_t rows, const TempDir& dir, const Measured& m) {
  if (m.status != 0) die(what + ": exit status " + std::to_string(m.status));
  // The size is tested before the file is read, so runaway output is never loaded into memory. For
  // 1000 rows the limit is 300,000 bytes.
  if (fs::file_size(dir.file("console.out")) > 200 * rows + 100000) {
    die(what + ": console output larger than the sweep can make");
  }
  if (read_file(dir.file("console.out")).find("rtflsp") != std::string::npos) {
    die(what + ": a row paused in the root finder; choose another range");
  }
  if (count_sweep_rows(read_file(dir.file("report.txt"))) != rows) {
    die(what + ": the report file does not hold every row");
  }
}

namespace {

// Each entry holds the name, the option, the four typed values, the 1-based choice of the value to
// sweep, then its start and step. The start must equal the typed value that the choice selects:
// option 3 has choice 2, typed "60" and start 60.
const SweepCase kSweeps[] = {
    // Option 1 (F, To, Ds, Te): the focal length from 1 up.
    {"option1", 1, {"1", "45", "0.2", "15"}, 1, 1.0f, 0.000001f},
    // Option 2 (Dm, F, Ds, Te): the main reflector diameter from 1.5144 up.
    {"option2", 2, {"1.5144", "1", "0.2", "15"}, 1, 1.5144f, 0.000001f},
    // Option 3 (Dm, F, To, Te): the focal length from 60 up.
    {"option3", 3, {"100", "60", "45", "15"}, 2, 60.0f, 0.00001f},
    // Option 4 (Dm, To, Ds, Lm): the main-to-feed distance from 48.692 up.
    {"option4", 4, {"100", "45", "8.6519", "48.692"}, 4, 48.692f, 0.00001f},
    // Option 5 (Dm, Ds, Te, Lm): the main-to-feed distance from 1.1074 up. (From 1 up, rows of
    // the secondary variant make the root finder pause.)
    {"option5", 5, {"10", "2.2228", "10", "1.1074"}, 4, 1.1074f, 0.000001f},
};

}  // namespace

const std::span<const SweepCase> kSweepCases{kSweeps};

float stop_for(const SweepCase& c, int rows) {
  // The last row's value, or a float a few steps of rounding beside it.
  float stop = narrow(wide(c.start) + static_cast<Wide>(rows - 1) * wide(c.step));
  // Near 60 neighbouring floats lie about 3.8e-6 apart, so rounding can move the stop by up to a
  // fifth of option 3's step of 1e-5. The stop is therefore moved one float at a time, up for too
  // few rows and down for too many, until sweep_rows agrees; after eight moves without success the
  // run ends.
  for (int tries = 0; tries < 8 && sweep_rows(c.start, stop, c.step) != rows; ++tries) {
    stop = std::nextafter(stop, sweep_rows(c.start, stop, c.step) < rows ? HUGE_VALF : -HUGE_VALF);
  }
  if (sweep_rows(c.start, stop, c.step) != rows) die(c.name + ": no stop gives the row count");
  return stop;
}

std::string sweep_input(const SweepCase& c, int rows) {
  // The answers in the order the dialogue asks for them, one per line. For option 1 they are
  // report.txt, 1, the four values, y, the choice, then start, stop and step on one line, the
  // swept value as first typed, n and 0. The report name must stay the one check_dialogue_sweep
  // opens.
  std::string in = "report.txt\n" + std::to_string(c.option) + "\n";
  for (const char* v : c.typed) in += std::string(v) + "\n";
  in += "y\n" + std::to_string(c.choice) + "\n";
  in += shortest(c.start) + " " + shortest(stop_for(c, rows)) + " " + shortest(c.step) + "\n";
  in += std::string(c.typed[static_cast<std::size_t>(c.choice - 1)]) + "\nn\n0\n";
  return in;
}

Measured run_dialogue_sweep(const std::string& what, const TempDir& dir, const std::string& program,
                            const std::string& input, std::size_t rows) {
  write_file(dir.file("input.txt"), input);
  const Measured m = run_measured(dir, "input.txt", "console.out", {program});
  check_dialogue_sweep(what, rows, dir, m);
  // Cleared only after the check has read the files, so that a later run in the same folder cannot
  // pass on this run's report.
  dir.clear();
  return m;
}

// -------------------------------------------------------------------------------------------------
// Start-up

namespace {

// The console's lines as the program writes them, one write each: every line after the first
// starts with the LF that ends the line before (see the console's line control).
std::vector<std::string> console_writes(const std::string& bytes) {
  std::vector<std::string> writes;
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    // The search starts one past begin, so the LF that opens a line is not taken for its end:
    // "a\nb\n" splits into "a", "\nb" and "\n". Joined again, the pieces give the input back.
    const std::size_t next = bytes.find('\n', begin + 1);
    const std::size_t end = next == std::string::npos ? bytes.size() : next;
    writes.push_back(bytes.substr(begin, end - begin));
    begin = end;
  }
  return writes;
}

// The report file's lines, one write each, each with its CR LF.
std::vector<std::string> report_writes(const std::string& bytes) {
  std::vector<std::string> writes;
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    const std::size_t crlf = bytes.find("\r\n", begin);
    // The two added characters keep the CR LF with its line; a tail without one becomes a last
    // write of its own.
    const std::size_t end = crlf == std::string::npos ? bytes.size() : crlf + 2;
    writes.push_back(bytes.substr(begin, end - begin));
    begin = end;
  }
  return writes;
}

}  // namespace

// Builds the command line of the writer a program is compared with: it runs the program once,
// records its output, and turns that into pairs of a target, "c" for console or "r" for report,
// and the text to write. The text travels as arguments, so it has to fit the system's limit on
// their size.
std::vector<std::string> startup_writer(const StartupCase& c) {
  TempDir a;
  write_file(a.file("input.txt"), c.input);
  if (run_measured(a, "input.txt", "console.out", c.program).status != 0) die(c.name + ": the run failed");
  const std::string console = read_file(a.file("console.out"));
  std::vector<std::string> writer = {WRITE_LINES_BINARY, c.report.empty() ? "-" : c.report};
  const auto add = [&writer](const char* target, const std::vector<std::string>& writes) {
    for (const std::string& w : writes) {
      writer.emplace_back(target);
      writer.push_back(w);
    }
  };
  add("c", c.write_per_line ? console_writes(console) : std::vector<std::string>{console});
  std::string report;
  if (!c.report.empty()) {
    report = read_file(a.file(c.report));
    add("r", c.write_per_line ? report_writes(report) : std::vector<std::string>{report});
  }

  // The writer is a fair comparison only if it writes exactly what the program writes.
  TempDir b;
  write_file(b.file("input.txt"), c.input);
  if (run_measured(b, "input.txt", "console.out", writer).status != 0) die(c.name + ": write_lines failed");
  if (read_file(b.file("console.out")) != console || (!c.report.empty() && read_file(b.file(c.report)) != report)) {
    die(c.name + ": write_lines does not write what the program writes");
  }
  return writer;
}

namespace {

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two,
// so 1, 2, 9 and 10 give 5.5; no values give 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

void BM_Startup(benchmark::State& state, const StartupCase& c, const std::vector<std::string>& writer) {
  TempDir dir;
  write_file(dir.file("input.txt"), c.input);
  std::vector<double> program_s;
  std::vector<double> writer_s;
  long program_peak = 0;
  long writer_peak = 0;
  for (auto _ : state) {
    // Program and writer alternate within each iteration, so a drift in the machine's speed falls
    // on both. Only the program's time is reported as the iteration time.
    const Measured m = run_measured(dir, "input.txt", "console.out", c.program);
    const Measured w = run_measured(dir, "input.txt", "console.out", writer);
    if (m.status != 0 || w.status != 0) die(c.name + ": a start-up run failed");
    state.SetIterationTime(m.seconds);
    program_s.push_back(m.seconds);
    writer_s.push_back(w.seconds);
    program_peak = std::max(program_peak, m.peak_kib);
    writer_peak = std::max(writer_peak, w.peak_kib);
  }
  // Medians: a run of a millisecond on a shared machine now and then waits far longer for a core,
  // and a few such runs would move a mean more than anything the program does.
  state.counters["program_ns"] = median(program_s) * 1e9;
  state.counters["writer_ns"] = median(writer_s) * 1e9;
  state.counters["peak_rss_KiB"] = static_cast<double>(program_peak);
  state.counters["writer_peak_rss_KiB"] = static_cast<double>(writer_peak);
}

void register_startup(RatioReporter& reporter, const StartupCase& c, const std::string& label, double goal) {
  // startup_writer runs here, at registration, so its trial runs and comparison happen once and
  // outside the timed loop. The case is captured by copy because the benchmark runs later, when
  // the caller's object may be gone.
  benchmark::RegisterBenchmark(c.name.c_str(), [c, writer = startup_writer(c)](benchmark::State& state) {
    BM_Startup(state, c, writer);
  })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  // The two counter names must match those BM_Startup sets.
  reporter.pair(label, c.name, "program_ns", "writer_ns", goal);
}

// -------------------------------------------------------------------------------------------------
// Registering and running

int run_benchmarks(int argc, char** argv, const std::function<void(RatioReporter&)>& register_all) {
  benchmark::Initialize(&argc, argv);
  // Arguments are checked before register_all, which may already start programs through
  // register_startup; a mistyped flag ends the run first.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  register_all(reporter);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace ombrelta::bench

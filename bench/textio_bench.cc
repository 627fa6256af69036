// The text conventions on their own: fixed-point fields (FMTFIX) on typical and overflowing
// values, a whole sweep row laid out, and free-form reading (RDFREE) of typical answers.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "textio/console.h"
#include "textio/fmtfix.h"
#include "textio/freeform.h"
#include "textio/input.h"
#include "textio/layout.h"

namespace ombrelta::bench {
namespace {

// One field into a line that is reused, as PUTLINES does; the digits as the program finds them
// (the scaled integer where it applies) or, for comparison, always by the library's conversion.
void BM_Fmtfix(benchmark::State& state, float value, int w, int d, FixedDigits digits) {
  std::string line;
  line.reserve(64);
  for (auto _ : state) {
    line.clear();
    benchmark::DoNotOptimize(value);
    append_fmtfix(line, value, w, d, digits);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetLabel("\"" + line + "\"");
}

#define FMTFIX_CASE(name, value, w, d)                                              \
  BENCHMARK_CAPTURE(BM_Fmtfix, name, value, w, d, FixedDigits::kScaledInteger); \
  BENCHMARK_CAPTURE(BM_Fmtfix, name/library, value, w, d, FixedDigits::kLibrary)

// The design report's lengths.
FMTFIX_CASE(F9.4/typical, 1.5144f, 9, 4);
FMTFIX_CASE(F9.4/overflow, 12345.678f, 9, 4);
FMTFIX_CASE(F9.4/largest_float, 3.4e38f, 9, 4);
// The sweep rows.
FMTFIX_CASE(F9.3/typical, 7.8431f, 9, 3);
FMTFIX_CASE(F9.3/negative, -0.0275f, 9, 3);
FMTFIX_CASE(F9.3/overflow, 123456.7f, 9, 3);
// The echo of a typed angle.
FMTFIX_CASE(F8.2/typical, 45.0f, 8, 2);
FMTFIX_CASE(F8.2/overflow, 123456.78f, 8, 2);

// A channel that takes lines and does nothing with them.
class NullSink : public LineSink {
 public:
  void put_line(std::string_view line, LineEnd) override { benchmark::DoNotOptimize(line.data()); }
};

// One sweep row, F9.3, 2X, F9.3, 2X, F9.3, 2X, F9.3, built as the program builds it for each of
// its two channels.
void BM_SweepRowLayout(benchmark::State& state) {
  constexpr LayoutItem kRow[] = {fix(9, 3), blanks(2), fix(9, 3), blanks(2), fix(9, 3), blanks(2), fix(9, 3)};
  NullSink sink;
  float values[] = {1.0123f, 1.5144f, 0.6568f, 0.9280f};
  for (auto _ : state) {
    benchmark::DoNotOptimize(values);
    putlines(sink, kRow, values);
  }
}
BENCHMARK(BM_SweepRowLayout);

// Free-form reads from a file of the same line repeated, read through the program's own Input.
// When the lines run out the file is rewound and a new Input started, outside the timing.
class RepeatedLines {
 public:
  RepeatedLines(std::string_view line, std::size_t count) : count_(count) {
    fd_ = memfd_create("ombrelta-bench-lines", MFD_CLOEXEC);
    null_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd_ < 0 || null_ < 0) {
      std::perror("ombrelta bench");
      std::exit(1);
    }
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      text += line;
      text += '\n';
    }
    if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      std::perror("ombrelta bench");
      std::exit(1);
    }
    console_.emplace(null_, false);
  }
  ~RepeatedLines() {
    ::close(fd_);
    ::close(null_);
  }

  /// The input to read the next line from; rewound when its lines are used up.
  Input& next(benchmark::State& state) {
    if (left_ == 0) {
      state.PauseTiming();
      ::lseek(fd_, 0, SEEK_SET);
      input_.emplace(fd_, *console_);
      left_ = count_;
      state.ResumeTiming();
    }
    --left_;
    return *input_;
  }

 private:
  int fd_ = -1;
  int null_ = -1;
  std::size_t count_;
  std::size_t left_ = 0;
  std::optional<Console> console_;
  std::optional<Input> input_;
};

constexpr std::size_t kLinesPerFile = 100000;

// One value, as typed for a prescribed parameter.
void BM_Rdfree_one_value(benchmark::State& state) {
  RepeatedLines lines("45", kLinesPerFile);
  float value = 0;
  for (auto _ : state) {
    rdfree(lines.next(state), &value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_Rdfree_one_value);

// Three values into a sweep range whose stop is `stored_stop` before the line is read.
void BM_Rdfree_three_values(benchmark::State& state, const char* typed, float stored_stop) {
  RepeatedLines lines(typed, kLinesPerFile);
  float start = 0;
  float stop = stored_stop;
  float step = 0;
  const FreeItem items[] = {&start, &stop, &step};
  for (auto _ : state) {
    benchmark::DoNotOptimize(rdfree(lines.next(state), items));
  }
}
// With a null, as typed for a sweep range that keeps its stored stop.
BENCHMARK_CAPTURE(BM_Rdfree_three_values, null, "1,,0.000001", 1.2f);
// Blank-separated, as typed for a fresh sweep range.
BENCHMARK_CAPTURE(BM_Rdfree_three_values, blanks, "1 1.199999 0.000001", 0.0f);

}  // namespace
}  // namespace ombrelta::bench

BENCHMARK_MAIN();

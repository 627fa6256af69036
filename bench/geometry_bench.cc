// Each option solver on its worked design, and the two closing quantities, beside their floor:
// the elementary-function calls the solve makes, on the same arguments, with nothing else.
//
// The calls are counted, not estimated. This program is linked with --wrap for sin, cos, sincos,
// tan, acos, atan and sqrt (their float forms sinf … sqrtf in the secondary variant, whose
// arithmetic is all in float), so every call of them, in the engine's objects and in this file
// alike, goes through the wrappers below; while a trace is being recorded they note the function
// and its argument. Each case is solved once with tracing on before the benchmarks run. Solve and
// floor pass the same wrappers, so what the wrappers cost cancels out of the ratio.
//
// Two floors are replayed from a trace:
//   - the floor: the calls grouped by function, each independent of the others. This is the
//     figure the target is set against: elementary functions and nothing else.
//   - the chained floor: the calls in the order the solve makes them, each argument made to wait
//     for the previous result (two bitwise instructions, no arithmetic). A root search cannot
//     start an estimate before the residual of the one before is known, so its calls cannot
//     overlap in the processor the way the independent floor's do; the chained floor shows how
//     much of the gap between solve and floor is that wait and not the engine's own work.
//
// Each benchmark alternates its three sides within every iteration, each side a batch of about
// 20 µs, so that a machine whose speed drifts during the run slows all three alike. Its time is
// that of one batch of solves; the counters solve_ns, floor_ns and chained_ns give each side per
// solve.
//
// Two things the trace cannot see are added by reasoning:
//   - sqrt: the compiler emits the square root as an instruction (the math functions need not set
//     errno here). The engine's one square root is the discriminant's in quadr, which ocageo4
//     calls once per solve; its floors get that square root.
//   - sincos: where a formula takes the sine and the cosine of one argument, the compiler makes
//     them a single sincos call. It is counted as one call of its own, as the solve makes it.
//
// With --instructions, and run under callgrind, the program instead runs each side of each case
// 1000 times between two callgrind client requests, so that instructions.sh can count the
// instructions per operation: figures that do not depend on how busy the machine is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define OMBRELTA_HAVE_CALLGRIND 1
#endif

#include "geometry/arith.h"
#include "geometry/design.h"
#include "geometry/solvers.h"
#include "ratio_reporter.h"

namespace ombrelta::bench {

/// The type the engine's elementary functions take and return: the evaluation type.
using Real = Wide;

/// The elementary functions a solve may call.
enum class Elementary { kSin, kCos, kSincos, kTan, kAcos, kAtan, kSqrt, kCount };

constexpr std::string_view kDoubleNames[] = {"sin", "cos", "sincos", "tan", "acos", "atan", "sqrt"};
constexpr std::string_view kFloatNames[] = {"sinf", "cosf", "sincosf", "tanf", "acosf", "atanf", "sqrtf"};
constexpr const std::string_view (&kElementaryNames)[7] = kSecondaryVariant ? kFloatNames : kDoubleNames;

struct Call {
  Elementary fn;
  Real x;
};

/// Where the wrappers record, while a trace is being taken; null otherwise.
std::vector<Call>* g_trace = nullptr;

// Kept out of line so that a wrapper, while no trace is taken, costs a load, a test and the jump
// to the library's function.
[[gnu::noinline, gnu::cold]] void record(Elementary fn, Real x) { g_trace->push_back(Call{fn, x}); }

inline void note(Elementary fn, Real x) {
  if (g_trace != nullptr) [[unlikely]] record(fn, x);
}

}  // namespace ombrelta::bench

// The --wrap convention names the wrapper __wrap_f and the library's own function __real_f.
#define OMBRELTA_WRAP(f, kind)                                  \
  Real __real_##f(Real);                                        \
  Real __wrap_##f(Real x) {                                     \
    ombrelta::bench::note(ombrelta::bench::Elementary::kind, x); \
    return __real_##f(x);                                       \
  }
#define OMBRELTA_WRAP_SINCOS(f)                                     \
  void __real_##f(Real, Real*, Real*);                              \
  void __wrap_##f(Real x, Real* s, Real* c) {                       \
    ombrelta::bench::note(ombrelta::bench::Elementary::kSincos, x); \
    __real_##f(x, s, c);                                            \
  }

extern "C" {
using ombrelta::bench::Real;
#if OMBRELTA_SECONDARY
OMBRELTA_WRAP(sinf, kSin)
OMBRELTA_WRAP(cosf, kCos)
OMBRELTA_WRAP_SINCOS(sincosf)
OMBRELTA_WRAP(tanf, kTan)
OMBRELTA_WRAP(acosf, kAcos)
OMBRELTA_WRAP(atanf, kAtan)
OMBRELTA_WRAP(sqrtf, kSqrt)
#else
OMBRELTA_WRAP(sin, kSin)
OMBRELTA_WRAP(cos, kCos)
OMBRELTA_WRAP_SINCOS(sincos)
OMBRELTA_WRAP(tan, kTan)
OMBRELTA_WRAP(acos, kAcos)
OMBRELTA_WRAP(atan, kAtan)
OMBRELTA_WRAP(sqrt, kSqrt)
#endif
}

namespace ombrelta::bench {
namespace {

float rad(float degrees) { return degrees * DTR; }

// A worked design must solve without a pause: a pause here means the case is wrong.
bool g_paused = false;
const Pause kNotePause = [](std::string_view) { g_paused = true; };

/// One case: a computation to time, on fixed inputs.
struct Case {
  std::string name;
  std::function<void()> run;
};

/// The calls of one run of a case: in the order made, and grouped by function.
struct Trace {
  std::vector<Call> ordered;
  std::vector<Real> grouped[static_cast<int>(Elementary::kCount)];
  const std::vector<Real>& of(Elementary fn) const { return grouped[static_cast<int>(fn)]; }
  std::string label;  // how many calls of each function
};

Trace trace(const Case& c) {
  Trace t;
  g_paused = false;
  g_trace = &t.ordered;
  c.run();
  g_trace = nullptr;
  if (g_paused) {
    std::fprintf(stderr, "%s paused: not a worked design\n", c.name.c_str());
    std::exit(1);
  }
  // quadr's square root, compiled inline (see the top of this file); its operand, the
  // discriminant, is positive for the worked design, and the instruction's time does not depend
  // on it.
  if (c.name == "ocageo4") t.ordered.push_back(Call{Elementary::kSqrt, Real{2}});
  for (const Call& call : t.ordered) t.grouped[static_cast<int>(call.fn)].push_back(call.x);

  t.label = std::to_string(t.ordered.size());
  t.label += " calls:";
  for (int i = 0; i < static_cast<int>(Elementary::kCount); ++i) {
    if (t.grouped[i].empty()) continue;
    t.label += ' ';
    t.label += std::to_string(t.grouped[i].size());
    t.label += ' ';
    t.label += kElementaryNames[i];
  }
  return t;
}

// The library's sine and cosine of one argument in one call, in the evaluation type.
inline void elementary_sincos(double x, double* s, double* c) { sincos(x, s, c); }
inline void elementary_sincos(float x, float* s, float* c) { sincosf(x, s, c); }

// The floor: each function's calls in a row, none waiting for another.
[[gnu::noinline]] void replay_floor(const Trace& t) {
  using enum Elementary;
  for (const Real x : t.of(kSin)) benchmark::DoNotOptimize(std::sin(x));
  for (const Real x : t.of(kCos)) benchmark::DoNotOptimize(std::cos(x));
  for (const Real x : t.of(kSincos)) {
    Real s;
    Real c;
    elementary_sincos(x, &s, &c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(c);
  }
  for (const Real x : t.of(kTan)) benchmark::DoNotOptimize(std::tan(x));
  for (const Real x : t.of(kAcos)) benchmark::DoNotOptimize(std::acos(x));
  for (const Real x : t.of(kAtan)) benchmark::DoNotOptimize(std::atan(x));
  for (const Real x : t.of(kSqrt)) benchmark::DoNotOptimize(std::sqrt(x));
}

// `x`, made to wait for `previous`: x | (previous & 0), two bitwise instructions of one cycle
// each, which leave x as it is.
inline Real after(Real x, Real previous) {
#if defined(__x86_64__)
  const Real zero = 0;
  asm("andpd %1, %0" : "+x"(previous) : "x"(zero));
  asm("orpd %1, %0" : "+x"(x) : "x"(previous));
#else
  benchmark::DoNotOptimize(previous);  // no wait elsewhere: the chained floor is the plain replay
#endif
  return x;
}

// The chained floor: the calls in the solve's order, each waiting for the result before it.
[[gnu::noinline]] void replay_chained(const Trace& t) {
  Real previous = 0;
  for (const Call& call : t.ordered) {
    const Real x = after(call.x, previous);
    switch (call.fn) {
      case Elementary::kSin:
        previous = std::sin(x);
        break;
      case Elementary::kCos:
        previous = std::cos(x);
        break;
      case Elementary::kSincos: {
        Real c;
        elementary_sincos(x, &previous, &c);
        benchmark::DoNotOptimize(c);
        break;
      }
      case Elementary::kTan:
        previous = std::tan(x);
        break;
      case Elementary::kAcos:
        previous = std::acos(x);
        break;
      case Elementary::kAtan:
        previous = std::atan(x);
        break;
      case Elementary::kSqrt:
      case Elementary::kCount:
        previous = std::sqrt(x);
        break;
    }
  }
  benchmark::DoNotOptimize(previous);
}

[[gnu::noinline]] void run_case(const Case& c) { c.run(); }

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// How many runs of a case make a batch of about 20 µs, so that reading the clock is negligible.
int batch_size(const Case& c) {
  for (int i = 0; i < 100; ++i) run_case(c);  // warm up
  const auto t0 = Clock::now();
  constexpr int kProbe = 200;
  for (int i = 0; i < kProbe; ++i) run_case(c);
  const double each = seconds_since(t0) / kProbe;
  return std::max(1, static_cast<int>(20e-6 / each));
}

void BM_Pair(benchmark::State& state, const Case& c, const Trace& t) {
  const int batch = batch_size(c);
  double solve_s = 0;
  double floor_s = 0;
  double chained_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < batch; ++i) run_case(c);
    const double s = seconds_since(t0);
    state.SetIterationTime(s);
    solve_s += s;
    t0 = Clock::now();
    for (int i = 0; i < batch; ++i) replay_floor(t);
    floor_s += seconds_since(t0);
    t0 = Clock::now();
    for (int i = 0; i < batch; ++i) replay_chained(t);
    chained_s += seconds_since(t0);
  }
  const double ops = static_cast<double>(state.iterations()) * batch;
  state.counters["solve_ns"] = solve_s * 1e9 / ops;
  state.counters["floor_ns"] = floor_s * 1e9 / ops;
  state.counters["chained_ns"] = chained_s * 1e9 / ops;
  state.SetLabel("batch " + std::to_string(batch) + ", " + t.label);
}

// The worked designs of the five options: their four prescribed values.
DesignGeometry option1() { return {.F = 1.0f, .THO = rad(45.0f), .DS = 0.2f, .THE = rad(15.0f)}; }
DesignGeometry option2() { return {.DM = 1.5144f, .F = 1.0f, .DS = 0.2f, .THE = rad(15.0f)}; }
DesignGeometry option3() { return {.DM = 100.0f, .F = 60.0f, .THO = rad(45.0f), .THE = rad(15.0f)}; }
DesignGeometry option4() { return {.DM = 100.0f, .THO = rad(45.0f), .DS = 8.6519f, .DISTM = 48.692f}; }
DesignGeometry option5() { return {.DM = 10.0f, .DS = 2.2228f, .THE = rad(10.0f), .DISTM = 1.1074f}; }

using Solver = void (*)(DesignGeometry&, const Pause&);

Case solver_case(std::string name, Solver solve, DesignGeometry prescribed) {
  return Case{std::move(name), [solve, prescribed] {
                DesignGeometry g = prescribed;
                benchmark::DoNotOptimize(g);
                solve(g, kNotePause);
                benchmark::DoNotOptimize(g);
              }};
}

std::vector<Case> all_cases() {
  // The closing quantities on the option 1 design as solved.
  DesignGeometry solved = option1();
  ocageo1(solved, kNotePause);
  return {
      solver_case("ocageo1", ocageo1, option1()),
      solver_case("ocageo2", ocageo2, option2()),
      solver_case("ocageo3", ocageo3, option3()),
      solver_case("ocageo4", ocageo4, option4()),
      solver_case("ocageo5", ocageo5, option5()),
      Case{"cleara",
           [solved] {
             DesignGeometry in = solved;
             benchmark::DoNotOptimize(in);
             benchmark::DoNotOptimize(cleara(in.F, in.C, in.THO, in.THS, in.ECC));
           }},
      Case{"centero",
           [solved] {
             DesignGeometry in = solved;
             benchmark::DoNotOptimize(in);
             benchmark::DoNotOptimize(centero(in.F, in.THO, in.THS));
           }},
  };
}

// Each side of each case 1000 times, each set between callgrind's zero and dump requests, which
// name the case, the side and the count for instructions.sh.
int count_instructions(const std::vector<Case>& cases, const std::vector<Trace>& traces) {
#ifdef OMBRELTA_HAVE_CALLGRIND
  if (!RUNNING_ON_VALGRIND) {
    std::fprintf(stderr, "--instructions counts only under callgrind: see bench/instructions.sh\n");
    return 1;
  }
  constexpr int kRuns = 1000;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    // The names outlive the requests that read them.
    const std::string solve = cases[k].name + " solve 1000";
    const std::string floor = cases[k].name + " floor 1000";
    const std::string chained = cases[k].name + " chained 1000";
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < kRuns; ++i) run_case(cases[k]);
    CALLGRIND_DUMP_STATS_AT(solve.c_str());
    for (int i = 0; i < kRuns; ++i) replay_floor(traces[k]);
    CALLGRIND_DUMP_STATS_AT(floor.c_str());
    for (int i = 0; i < kRuns; ++i) replay_chained(traces[k]);
    CALLGRIND_DUMP_STATS_AT(chained.c_str());
  }
  return 0;
#else
  (void)cases;
  (void)traces;
  std::fprintf(stderr, "--instructions needs valgrind/callgrind.h at build time\n");
  return 1;
#endif
}

}  // namespace
}  // namespace ombrelta::bench

int main(int argc, char** argv) {
  using namespace ombrelta::bench;
  const bool instructions = argc > 1 && std::strcmp(argv[argc - 1], "--instructions") == 0;
  if (instructions) --argc;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  static const std::vector<Case> cases = all_cases();
  static std::vector<Trace> traces;
  traces.reserve(cases.size());
  for (const Case& c : cases) traces.push_back(trace(c));
  if (instructions) return count_instructions(cases, traces);

  RatioReporter reporter;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const std::string name = "pair/" + cases[k].name;
    benchmark::RegisterBenchmark(name.c_str(), BM_Pair, std::cref(cases[k]), std::cref(traces[k]))->UseManualTime();
    reporter.pair(cases[k].name, name, "solve_ns", "floor_ns", 1.3);
    reporter.pair(cases[k].name + ", calls chained", name, "solve_ns", "chained_ns");
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// The complete solver's time per design, for each of the fourteen sets of four parameters, beside
// the dialogue's float solver of the same option on the same designs for the five sets that are
// options.
//
// Beside them, a point with no design against a design (F13): the no-design row solves its
// prescription, finds none, and explains why with the feasible range of each value
// (complete/solve_any.h, explain); the design row solves a design's. Both sides are timed in
// alternation within each iteration, and the ratio is printed after the table, with and without
// the ranges (a sweep's rows go without).
//
// The designs: 200 random physical designs of the forward model, F 0.5 to 100 (log-uniform),
// THO 20° to 70°, THS 10° to 50° below THO, THE 5° to THS − 3°, no clearance margin; a fixed
// seed, so every run times the same designs. A benchmark solves all of them once per iteration;
// the counter per_design is the time of one solve. The float solver gets the design's four values
// rounded to float, as the dialogue would hold them, and a pause that does nothing (on designs
// outside its fixed search intervals it pauses and goes on, as in the dialogue).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "complete/solve_any.h"
#include "geometry/options.h"
#include "ratio_reporter.h"
#include "tests/random_designs.h"

namespace ombrelta::bench {
namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr int kDesigns = 200;

using random_designs::Random;

const std::vector<DoubleDesign>& designs() {
  static const std::vector<DoubleDesign> all = random_designs::classical_box(2026, kDesigns);
  return all;
}

std::string name_of(const std::array<Param, 4>& set) {
  std::string s;
  for (const Param p : set) {
    if (!s.empty()) s += '_';
    s += param_info(p).symbol;
  }
  return s;
}

void per_design(benchmark::State& state) {
  state.counters["per_design"] =
      benchmark::Counter(kDesigns, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void complete_solver(benchmark::State& state, std::array<Param, 4> set) {
  std::vector<Prescription> given;
  for (const DoubleDesign& d : designs()) {
    Prescription p;
    for (std::size_t i = 0; i < 4; ++i) p.given[i] = {set[i], param_value(d, set[i])};
    given.push_back(p);
  }
  for (auto _ : state) {
    for (const Prescription& p : given) benchmark::DoNotOptimize(solve_any(p));
  }
  per_design(state);
}

void float_solver(benchmark::State& state, int option) {
  std::vector<DesignGeometry> given;
  for (const DoubleDesign& d : designs()) {
    DesignGeometry g{};
    for (const Param p : option_spec(option).prescribed) g.*param_info(p).field = static_cast<float>(param_value(d, p));
    given.push_back(g);
  }
  const Pause pause = [](std::string_view) {};
  for (auto _ : state) {
    for (const DesignGeometry& g : given) {
      DesignGeometry work = g;
      solve(work, option, pause);
      benchmark::DoNotOptimize(work);
    }
  }
  per_design(state);
}

// Prescriptions without a design: a design's four values of a set, one of them scaled by 0.3
// to 3 (lengths) or 0.5 to 1.5 (angles) until none is left, for every fourteenth set in turn.
std::vector<Prescription> without_design() {
  std::vector<std::array<Param, 4>> sets;
  for (int a = 0; a < kParamCount; ++a)
    for (int b = a + 1; b < kParamCount; ++b)
      for (int c = b + 1; c < kParamCount; ++c)
        for (int e = c + 1; e < kParamCount; ++e) {
          const std::array<Param, 4> set{Param(a), Param(b), Param(c), Param(e)};
          if (fixes_design(set)) sets.push_back(set);
        }
  std::vector<Prescription> out;
  Random random{7};
  for (const DoubleDesign& d : designs()) {
    const std::array<Param, 4>& set = sets[out.size() % sets.size()];
    Prescription p;
    for (std::size_t i = 0; i < 4; ++i) p.given[i] = {set[i], param_value(d, set[i])};
    for (int tries = 0; tries < 20 && !solve_any(p).empty(); ++tries) {
      const auto i = static_cast<std::size_t>(random.next() * 4);
      const bool angle = param_info(set[i]).angle;
      const double v = param_value(d, set[i]) * (angle ? random.in(0.5, 1.5) : std::pow(10.0, random.in(-0.5, 0.5)));
      if (!angle || v < std::numbers::pi / 2) p.given[i].value = v;
    }
    if (solve_any(p).empty()) out.push_back(p);
    if (out.size() == 50) break;
  }
  return out;
}

// One no-design row against one design row, in alternation.
void no_design_row(benchmark::State& state, bool ranges) {
  const std::vector<Prescription> none = without_design();
  std::vector<Prescription> given;
  for (std::size_t k = 0; k < none.size(); ++k) {
    const DoubleDesign& d = designs()[k];
    Prescription p;
    const std::array<Param, 4> set = option_spec(1 + static_cast<int>(k % kOptionCount)).prescribed;
    for (std::size_t i = 0; i < 4; ++i) p.given[i] = {set[i], param_value(d, set[i])};
    given.push_back(p);
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration no_design{};
  Clock::duration design{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const Prescription& p : none) {
      if (solve_any(p).empty()) benchmark::DoNotOptimize(explain(p, ranges));
    }
    const auto t1 = Clock::now();
    for (const Prescription& p : given) benchmark::DoNotOptimize(solve_any(p));
    const auto t2 = Clock::now();
    no_design += t1 - t0;
    design += t2 - t1;
  }
  const double rows = static_cast<double>(state.iterations()) * static_cast<double>(none.size());
  state.counters["no_design_ns"] = std::chrono::duration<double, std::nano>(no_design).count() / rows;
  state.counters["design_ns"] = std::chrono::duration<double, std::nano>(design).count() / rows;
}

[[maybe_unused]] const bool registered = [] {
  benchmark::RegisterBenchmark("no_design_row/with_ranges", no_design_row, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("no_design_row/reason_only", no_design_row, false)->Unit(benchmark::kMillisecond);
  for (int option = 1; option <= kOptionCount; ++option) {
    const std::array<Param, 4> set = option_spec(option).prescribed;
    benchmark::RegisterBenchmark(("option" + std::to_string(option) + "/complete/" + name_of(set)).c_str(),
                                 complete_solver, set);
    benchmark::RegisterBenchmark(("option" + std::to_string(option) + "/float").c_str(), float_solver, option);
  }
  for (int a = 0; a < kParamCount; ++a)
    for (int b = a + 1; b < kParamCount; ++b)
      for (int c = b + 1; c < kParamCount; ++c)
        for (int e = c + 1; e < kParamCount; ++e) {
          const std::array<Param, 4> set{Param(a), Param(b), Param(c), Param(e)};
          if (fixes_design(set) && option_prescribing(set) == 0) {
            benchmark::RegisterBenchmark(("set/complete/" + name_of(set)).c_str(), complete_solver, set);
          }
        }
  return true;
}();

}  // namespace
}  // namespace ombrelta::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ombrelta::bench::RatioReporter reporter;
  reporter.pair("no-design row with ranges / design", "no_design_row/with_ranges", "no_design_ns", "design_ns");
  reporter.pair("no-design row, reason only / design", "no_design_row/reason_only", "no_design_ns", "design_ns");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// The complete solver's time per design, for each of the fourteen sets of four parameters, beside
// the dialogue's float solver of the same option on the same designs for the five sets that are
// options.
//
// The designs: 200 random physical designs of the forward model, F 0.5 to 100 (log-uniform),
// THO 20° to 70°, THS 10° to 50° below THO, THE 5° to THS − 3°, no clearance margin; a fixed
// seed, so every run times the same designs. A benchmark solves all of them once per iteration;
// the counter per_design is the time of one solve. The float solver gets the design's four values
// rounded to float, as the dialogue would hold them, and a pause that does nothing (on designs
// outside its fixed search intervals it pauses and goes on, as in the dialogue).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "complete/solve_any.h"
#include "geometry/options.h"

namespace ombrelta::bench {
namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr int kDesigns = 200;

// splitmix64, its top 53 bits as a double in [0, 1).
struct Random {
  std::uint64_t state;
  double next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1p-53;
  }
  double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

const std::vector<DoubleDesign>& designs() {
  static const std::vector<DoubleDesign> all = [] {
    std::vector<DoubleDesign> out;
    Random random{2026};
    while (static_cast<int>(out.size()) < kDesigns) {
      const double F = 0.5 * std::pow(200.0, random.next());
      const double THO = random.in(20, 70) * kDeg;
      const double THS = random.in(10, 50) * kDeg;
      const double THE = random.in(5, THS / kDeg - 3) * kDeg;
      if (!(THS < THO)) continue;
      const DoubleDesign d = forward_design(F, THO, THS, THE);
      if (physical(d)) out.push_back(d);
    }
    return out;
  }();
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

[[maybe_unused]] const bool registered = [] {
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

BENCHMARK_MAIN();

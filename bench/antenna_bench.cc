// What the antenna figures (antenna/figures.h) add to a design: one design's double-precision
// geometry (forward_design) alone and with its figures, and a 1000-point sweep of the offset angle
// alike. Each benchmark alternates its two sides within every iteration, so that a machine whose
// speed drifts slows both alike; the counters design_ns and figures_ns give each side per design,
// and the reporter sets them beside each other (the ratio is what the figures cost, in designs).
//
// Three sets of inputs: none (the geometry's own figures: axes, the Mizuguchi tilt, the feed in
// the beam, and the cross-polar peak, in closed form: no ray traced); a feed pattern and a wavelength
// (efficiencies, edge illumination, gain, integrated cross-polarisation); and a horn as well (its
// shadow weighted by the aperture distribution).
#include <benchmark/benchmark.h>

#include <chrono>
#include <numbers>

#include "antenna/figures.h"
#include "geometry/forward.h"
#include "bench/ratio_reporter.h"

namespace {

using ombrelta::DoubleDesign;
using ombrelta::forward_design;
using ombrelta::antenna::AntennaInputs;
using ombrelta::antenna::antenna_performance;
using Clock = std::chrono::steady_clock;

constexpr double kDeg = std::numbers::pi / 180.0;

AntennaInputs inputs(int which) {
  AntennaInputs in;
  if (which >= 1) {
    in.feed_taper_dB = -10.0;
    in.wavelength = 0.025;
  }
  if (which >= 2) in.horn_diameter = 0.05;
  return in;
}

// The offset angle of sweep point i of n: 25° to 80°, with THS 20° and Te 10° (all physical).
double sweep_tho(int i, int n) { return (25.0 + 55.0 * i / (n - 1)) * kDeg; }

void run(benchmark::State& state, int points, int which) {
  const AntennaInputs in = inputs(which);
  double design_s = 0.0;
  double figures_s = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < points; ++i) {
      const double tho = points == 1 ? 45.0 * kDeg : sweep_tho(i, points);
      DoubleDesign d = forward_design(1.0, tho, points == 1 ? 35.2368 * kDeg : 20.0 * kDeg,
                                      points == 1 ? 15.0 * kDeg : 10.0 * kDeg);
      benchmark::DoNotOptimize(d);
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < points; ++i) {
      const double tho = points == 1 ? 45.0 * kDeg : sweep_tho(i, points);
      DoubleDesign d = forward_design(1.0, tho, points == 1 ? 35.2368 * kDeg : 20.0 * kDeg,
                                      points == 1 ? 15.0 * kDeg : 10.0 * kDeg);
      auto p = antenna_performance(d, in);
      benchmark::DoNotOptimize(p);
    }
    const auto t2 = Clock::now();
    design_s += std::chrono::duration<double>(t1 - t0).count();
    figures_s += std::chrono::duration<double>(t2 - t1).count();
  }
  const double per = 1e9 / (static_cast<double>(state.iterations()) * points);
  state.counters["design_ns"] = design_s * per;
  state.counters["figures_ns"] = figures_s * per;
}

void BM_Figures(benchmark::State& state) {
  run(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_Figures)
    ->ArgNames({"points", "inputs"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ombrelta::bench::RatioReporter reporter;
  for (const char* points : {"1", "1000"}) {
    for (const char* which : {"0", "1", "2"}) {
      const std::string name = std::string("BM_Figures/points:") + points + "/inputs:" + which;
      reporter.pair(std::string("figures, ") + points + " point(s), inputs " + which, name,
                    "figures_ns", "design_ns");
    }
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// The pattern's speed (pattern/pattern.h), as ratios taken within one run, on a 100-wavelength
// design (F 1, To 45°, THS 30°, Te 8°: Dm 100 λ, Ds 21.4 λ, a −12 dB feed, 4031 subreflector and
// 44403 main reflector samples at the default sampling):
//
//   - each kernel's floating-point throughput (pattern/kernel.h counts its operations per pair)
//     beside the machine's own peak, a loop of independent fused multiply-adds on the same
//     instruction set and the same number of threads, alternated within every iteration
//     (goal: at least 40% of the peak);
//   - the far field of the three cuts at a quarter of their step (8652 directions) on every core
//     beside one core, through the library's own threads (goal: at least 0.8 of linear; on a
//     machine that other work keeps busy the figure says more about that work than about this);
//   - the same radiation integral over the same samples (one cut's 721 directions) in NumPy,
//     written as an engineer would (bench/pattern_numpy.py: a matrix of phases, its exponential,
//     a matrix product), beside the library on every core and on one (goal: 20 times faster on
//     every core); the two sums are compared, so that both are known to compute the same thing;
//   - the whole pattern, three cuts of 721 points with their figures, beside one second
//     (goal: well under it);
//   - the generic build of the kernels beside the AVX2 one, on one core (what the per-file
//     target flag of pattern/CMakeLists.txt buys).
//
// The machine is shared and noisy: only ratios within a run are reported, each pair alternated.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "antenna/figures.h"
#include "geometry/forward.h"
#include "pattern/kernel.h"
#include "pattern/pattern.h"

namespace {

namespace pat = ombrelta::pattern;
using Clock = std::chrono::steady_clock;
using ombrelta::Vec3;

constexpr double kDeg = std::numbers::pi / 180.0;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

int cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// The design, its main reflector's currents and the three cuts' directions, made once.
struct Setup {
  ombrelta::DoubleDesign d;
  double wavelength = 0;
  pat::Feed feed;
  pat::Currents currents;
  std::vector<Vec3> cuts;  // 3 × 721 directions, ±9° by 0.025°
  std::size_t sub_samples = 0;
};

const Setup& setup() {
  static const Setup made = [] {
    Setup s;
    s.d = ombrelta::forward_design(1.0, 45.0 * kDeg, 30.0 * kDeg, 8.0 * kDeg);
    s.wavelength = s.d.DM / 100.0;
    s.feed.q = ombrelta::antenna::feed_q_from_taper(-12.0, s.d.THE);
    pat::Figures f;
    s.currents = pat::main_currents(pat::classical(s.d), s.feed, s.wavelength, pat::Sampling{}, 0, f);
    s.sub_samples = f.sub_samples;
    for (const double phi : {0.0, 45.0 * kDeg, 90.0 * kDeg}) {
      for (int i = 0; i < 721; ++i) {
        const double t = (-9.0 + 0.025 * i) * kDeg;
        s.cuts.push_back(Vec3{std::cos(t), std::sin(t) * std::cos(phi), std::sin(t) * std::sin(phi)});
      }
    }
    return s;
  }();
  return made;
}

// Runs fn(thread) on n threads at once and returns the wall time.
template <class Fn>
double on_threads(int n, const Fn& fn) {
  const auto t0 = Clock::now();
  std::vector<std::thread> pool;
  for (int t = 1; t < n; ++t) pool.emplace_back(fn, t);
  fn(0);
  for (std::thread& th : pool) th.join();
  return seconds(t0, Clock::now());
}

// Kernel beside peak. The kernels run on the real samples: the far kernel on the main
// reflector's currents towards the cuts' directions, the near kernel with the first
// `sub_samples` main reflector samples moved to the subreflector's place for sources (their
// values do not change the work) towards every main reflector point.
void kernel_vs_peak(benchmark::State& state, bool near) {
  const Setup& s = setup();
  const int threads = static_cast<int>(state.range(0));
  const pat::Currents& c = s.currents;
  const double k = 2.0 * std::numbers::pi / s.wavelength;
  std::vector<double> sx(c.x), sy(c.y), sz(c.z);
  std::size_t sources = c.size();
  if (near) {
    sources = s.sub_samples;
    for (std::size_t i = 0; i < sources; ++i) {
      sx[i] = 0.1 * c.x[i] - 0.3;
      sy[i] = 0.1 * c.y[i];
      sz[i] = 0.1 * c.z[i];
    }
  }
  const ombrelta::pattern::detail::Sources src{sx.data(), sy.data(), sz.data(), c.jx_re.data(), c.jx_im.data(),
                                              c.jy_re.data(), c.jy_im.data(), c.jz_re.data(), c.jz_im.data(),
                                              sources};
  // Observers: for the far kernel k·r̂ of the cuts, for the near one the main reflector points.
  const std::size_t lanes = ombrelta::pattern::detail::kLanes;
  std::vector<double> ox, oy, oz;
  if (near) {
    const std::size_t m = c.size() / lanes * lanes;
    ox.assign(c.x.begin(), c.x.begin() + static_cast<long>(m));
    oy.assign(c.y.begin(), c.y.begin() + static_cast<long>(m));
    oz.assign(c.z.begin(), c.z.begin() + static_cast<long>(m));
  } else {
    for (std::size_t i = 0; i < s.cuts.size() / lanes * lanes; ++i) {
      ox.push_back(k * s.cuts[i].x);
      oy.push_back(k * s.cuts[i].y);
      oz.push_back(k * s.cuts[i].z);
    }
  }
  const ombrelta::pattern::detail::Observers obs{ox.data(), oy.data(), oz.data(), ox.size()};
  std::vector<double> h(6 * ox.size()), e(6 * ox.size());
  const std::size_t tiles = ox.size() / lanes;
  const double pairs = static_cast<double>(sources) * static_cast<double>(ox.size());
  const double flops = pairs * (near ? ombrelta::pattern::detail::kNearFlops : ombrelta::pattern::detail::kFarFlops);
  // The peak loop sized to take about as long as the kernel.
  const long peak_iterations = 2'000'000;
  double kernel_s = 0, peak_s = 0;
  std::atomic<double> sink{0};
  for (auto _ : state) {
    kernel_s += on_threads(threads, [&](int t) {
      const std::size_t b = tiles * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
      const std::size_t en = tiles * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads);
      if (near) {
        ombrelta::pattern::detail::near_sums(src, k, obs, h.data(), e.data(), b, en);
      } else {
        ombrelta::pattern::detail::far_sums(src, obs, h.data(), b, en);
      }
    });
    peak_s += on_threads(threads, [&](int) { sink = sink + ombrelta::pattern::detail::fma_peak(peak_iterations); });
  }
  const double n = static_cast<double>(state.iterations());
  const double kernel_rate = flops * n / kernel_s;
  const double peak_rate = threads * static_cast<double>(peak_iterations) *
                           ombrelta::pattern::detail::fma_peak_flops_per_iteration() * n / peak_s;
  state.counters["of_peak"] = kernel_rate / peak_rate;
  state.counters["GFLOPs"] = kernel_rate / 1e9;
  state.counters["peak_GFLOPs"] = peak_rate / 1e9;
  state.SetLabel(std::string(ombrelta::pattern::kernel_isa()) + (near ? ", near field" : ", far field"));
}

void BM_FarKernelVsPeak(benchmark::State& state) { kernel_vs_peak(state, false); }
void BM_NearKernelVsPeak(benchmark::State& state) { kernel_vs_peak(state, true); }

// The generic build beside the AVX2 one, the far field of the three cuts on one core.
void BM_GenericBuild(benchmark::State& state) {
  const Setup& s = setup();
  double avx2 = 0, generic = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(pat::far_field(s.currents, s.wavelength, s.cuts, 1));
    auto t1 = Clock::now();
    ombrelta::pattern::detail::use_generic(true);
    benchmark::DoNotOptimize(pat::far_field(s.currents, s.wavelength, s.cuts, 1));
    ombrelta::pattern::detail::use_generic(false);
    auto t2 = Clock::now();
    avx2 += seconds(t0, t1);
    generic += seconds(t1, t2);
  }
  state.counters["generic_over_avx2"] = generic / avx2;
}

// The library's far field of the three cuts at a quarter of their step (8652 directions, about a
// second on one core, so that starting the threads is no part of it) on every core beside one
// core, alternated.
void BM_Scaling(benchmark::State& state) {
  const Setup& s = setup();
  const int n = cores();
  std::vector<Vec3> dirs;
  for (const double phi : {0.0, 45.0 * kDeg, 90.0 * kDeg}) {
    for (int i = 0; i < 2884; ++i) {
      const double t = (-9.0 + 0.00625 * i) * kDeg;
      dirs.push_back(Vec3{std::cos(t), std::sin(t) * std::cos(phi), std::sin(t) * std::sin(phi)});
    }
  }
  double one = 0, all = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(pat::far_field(s.currents, s.wavelength, dirs, 1));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(pat::far_field(s.currents, s.wavelength, dirs, n));
    auto t2 = Clock::now();
    one += seconds(t0, t1);
    all += seconds(t1, t2);
  }
  state.counters["cores"] = n;
  state.counters["speedup"] = one / all;
  state.counters["of_linear"] = one / all / n;
}

// NumPy beside the library: the same sums over the same samples, one cut's 721 directions.
std::string python_with_numpy() {
  for (const char* candidate : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(candidate) + " -c 'import numpy' > /dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return candidate;
  }
  return {};
}

void BM_NumPy(benchmark::State& state) {
  const Setup& s = setup();
  const std::string python = python_with_numpy();
  if (python.empty()) {
    state.SkipWithError("no python3 with numpy (tools/install-deps installs python3-numpy)");
    for (auto _ : state) {
    }
    return;
  }
  char folder[] = "/tmp/pattern_bench_XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    for (auto _ : state) {
    }
    return;
  }
  const std::string dir = folder;
  const double k = 2.0 * std::numbers::pi / s.wavelength;
  const std::vector<Vec3> dirs(s.cuts.begin(), s.cuts.begin() + 721);
  {
    std::ofstream src(dir + "/sources.f64", std::ios::binary);
    const pat::Currents& c = s.currents;
    for (std::size_t i = 0; i < c.size(); ++i) {
      const double row[9] = {c.x[i], c.y[i], c.z[i], c.jx_re[i], c.jx_im[i], c.jy_re[i], c.jy_im[i], c.jz_re[i], c.jz_im[i]};
      src.write(reinterpret_cast<const char*>(row), sizeof row);
    }
    std::ofstream out(dir + "/directions.f64", std::ios::binary);
    for (const Vec3& d : dirs) {
      const double row[3] = {k * d.x, k * d.y, k * d.z};
      out.write(reinterpret_cast<const char*>(row), sizeof row);
    }
  }
  const std::string command = python + " " + OMBRELTA_BENCH_DIR "/pattern_numpy.py " + dir + " 3";
  double numpy_s = 0;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, pipe) != nullptr) numpy_s = std::atof(line);
    pclose(pipe);
  }
  // Our sums S (before the far field's −jk/(4π)(S − (S·r̂)r̂)), through the kernel as the
  // library calls it, on every core and on one.
  double all = 1e300, one = 1e300;
  pat::FarField mine;
  for (auto _ : state) {
    auto t0 = Clock::now();
    mine = pat::far_field(s.currents, s.wavelength, dirs, cores());
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(pat::far_field(s.currents, s.wavelength, dirs, 1));
    auto t2 = Clock::now();
    all = std::min(all, seconds(t0, t1));
    one = std::min(one, seconds(t1, t2));
  }
  // The check: NumPy's S turned into r·E as the library does, against the library's.
  std::ifstream in(dir + "/sums.f64", std::ios::binary);
  double worst = 0, scale = 0;
  for (std::size_t i = 0; i < dirs.size() && in; ++i) {
    double p[6];
    in.read(reinterpret_cast<char*>(p), sizeof p);
    const Vec3& r = dirs[i];
    const double along_re = p[0] * r.x + p[2] * r.y + p[4] * r.z, along_im = p[1] * r.x + p[3] * r.y + p[5] * r.z;
    const double f = k / (4.0 * std::numbers::pi);  // −jk/(4π)·(a + jb) = f·(b − ja)
    const double ey_re = f * (p[3] - along_im * r.y), ey_im = -f * (p[2] - along_re * r.y);
    worst = std::max(worst, std::hypot(ey_re - mine.ey_re[i], ey_im - mine.ey_im[i]));
    scale = std::max(scale, std::hypot(mine.ey_re[i], mine.ey_im[i]));
  }
  std::system(("rm -rf " + dir).c_str());
  state.counters["numpy_over_all_cores"] = numpy_s / all;
  state.counters["numpy_over_one_core"] = numpy_s / one;
  state.counters["max_difference"] = worst / scale;
}

// The whole pattern: three cuts of 721 points and their figures, beside one second.
void BM_ThreeCuts(benchmark::State& state) {
  const Setup& s = setup();
  pat::Request r;
  r.wavelength = s.wavelength;
  r.theta_min = -9.0 * kDeg;
  r.theta_max = 9.0 * kDeg;
  r.theta_step = 0.025 * kDeg;
  r.sphere = false;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(pat::compute_pattern(pat::classical(s.d), s.feed, r));
    total += seconds(t0, Clock::now());
  }
  state.counters["of_a_second"] = total / static_cast<double>(state.iterations());
}

BENCHMARK(BM_FarKernelVsPeak)->Arg(1)->Arg(cores())->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NearKernelVsPeak)->Arg(1)->Arg(cores())->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GenericBuild)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scaling)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NumPy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreeCuts)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

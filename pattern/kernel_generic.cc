// The kernels in plain double arithmetic, for every processor, and the choice between them and
// the AVX2 build at run time.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <numeric>
#include <cmath>

#include "pattern/kernel_impl.h"

namespace ombrelta::pattern::detail {

// kernel_avx2.cc, built only for x86-64.
void far_sums_avx2(const Sources& s, const Observers& o, double* out, std::size_t tile_begin,
                   std::size_t tile_end);
void near_sums_avx2(const Sources& s, double k, const Observers& o, double* h, double* e,
                    std::size_t tile_begin, std::size_t tile_end);
double fma_peak_avx2(long iterations);

namespace {

// The arithmetic policy that far_sums_impl and near_sums_impl are instantiated with here, the
// counterpart of Avx2 with a vector of one double.
struct Scalar {
  using V = double;
  static constexpr std::size_t kWidth = 1;
  static V set(double a) { return a; }
  static V load(const double* p) { return *p; }
  static void store(double* p, V v) { *p = v; }
  static V fma(V a, V b, V c) { return a * b + c; }
  static V sqrt(V a) { return std::sqrt(a); }
  static void sincos(V x, V& s, V& c) {
    s = std::sin(x);
    c = std::cos(x);
  }
};

// Atomic because use_generic may run while other threads choose a kernel; relaxed loads suffice,
// since the flag guards no other data.
std::atomic<bool> generic_only{false};

bool has_avx2() {
#if defined(OMBRELTA_PATTERN_AVX2)
  // The processor is asked once, on the first call, and the answer kept; generic_only is read on
  // every call, so use_generic can switch builds back and forth.
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has && !generic_only.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

}  // namespace

void far_sums(const Sources& s, const Observers& o, double* out, std::size_t tile_begin,
              std::size_t tile_end) {
#if defined(OMBRELTA_PATTERN_AVX2)
  // The guard keeps the reference to the AVX2 symbol out of builds that lack its definition, which
  // would otherwise fail to link.
  if (has_avx2()) return far_sums_avx2(s, o, out, tile_begin, tile_end);
#endif
  far_sums_impl<Scalar>(s, o, out, tile_begin, tile_end);
}

void near_sums(const Sources& s, double k, const Observers& o, double* h, double* e,
               std::size_t tile_begin, std::size_t tile_end) {
#if defined(OMBRELTA_PATTERN_AVX2)
  if (has_avx2()) return near_sums_avx2(s, k, o, h, e, tile_begin, tile_end);
#endif
  near_sums_impl<Scalar>(s, k, o, h, e, tile_begin, tile_end);
}

double fma_peak(long iterations) {
#if defined(OMBRELTA_PATTERN_AVX2)
  if (has_avx2()) return fma_peak_avx2(iterations);
#endif
  double acc[16];
  for (int i = 0; i < 16; ++i) acc[i] = 1.0 + 0.001 * i;
  for (long it = 0; it < iterations; ++it) {
    // Each chain has its fixed point at 1, so values shrink slowly towards it: 1.015 becomes
    // 1.014999985 after one step.
    std::transform(std::begin(acc), std::end(acc), std::begin(acc), [](double a) { return a * 0.999999 + 1e-6; });
  }
  // Returning the total makes every chain's result count, so the loop cannot be optimised away.
  return std::accumulate(std::begin(acc), std::end(acc), 0.0);
}

// 16 vectors of 4 lanes at 2 operations give 128, or 32 for single doubles; read it under the same
// use_generic setting as the fma_peak run it scales.
double fma_peak_flops_per_iteration() { return has_avx2() ? 16 * 4 * 2 : 16 * 2; }

const char* isa() { return has_avx2() ? "avx2+fma" : "generic"; }

void use_generic(bool generic) { generic_only = generic; }

}  // namespace ombrelta::pattern::detail

// The kernels for x86-64 processors with AVX2 and FMA. This file alone is compiled for that target
// (pattern/CMakeLists.txt); kernel.cc calls into it only after asking the processor.
#include <immintrin.h>

#include "pattern/kernel_impl.h"

// This file is the kernels written in AVX2 intrinsics, and nothing else: the generic build is
// kernel_generic.cc.
// NOLINTBEGIN(portability-simd-intrinsics)

namespace ombrelta::pattern::detail {
namespace {

struct Avx2 {
  using V = __m256d;
  static constexpr std::size_t kWidth = 4;
  static V set(double a) { return _mm256_set1_pd(a); }
  static V load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, V v) { _mm256_storeu_pd(p, v); }
  static V fma(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
  static V sqrt(V a) { return _mm256_sqrt_pd(a); }

  // sin x and cos x together, to within 2 ulp for |x| below 1e6.
  // 1. x = n·π/2 + r with n the nearest integer to x·2/π (1 flop) and |r| ≤ π/4 (a little more
  //    for rounding), r by Cody and Waite's three-part π/2: P1 is π/2 rounded to double, P2 the
  //    rest rounded, P3 the rest of that; each fused step n·Pi is exact in the fma, so r keeps
  //    its digits however large n is (6 flops).
  // 2. sin r and cos r by their Taylor series to r^15 and r^16 in Horner's form in r² (1 + 15 +
  //    16 flops): the first term left out is below r^17/17! = 4.6e-17 and r^18/18! = 2e-18 at
  //    r = π/4, under half an ulp of the results, which are above 0.7 there.
  // 3. The quadrant n mod 4 (3 + 3 flops, in doubles, exact for these integers): odd quadrants
  //    swap sine and cosine; quadrants 2 and 3 negate the sine, 1 and 2 the cosine.
  static void sincos(V x, V& s, V& c) {
    constexpr double kP1 = 1.5707963267948966;
    constexpr double kP2 = 6.123233995736766e-17;
    constexpr double kP3 = -1.4973849048591698e-33;
    const V n = _mm256_round_pd(x * set(0.6366197723675814), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    V r = fma(n, set(-kP1), x);
    r = fma(n, set(-kP2), r);
    r = fma(n, set(-kP3), r);
    const V r2 = r * r;
    V ps = set(-1.0 / 1307674368000.0);
    ps = fma(ps, r2, set(1.0 / 6227020800.0));
    ps = fma(ps, r2, set(-1.0 / 39916800.0));
    ps = fma(ps, r2, set(1.0 / 362880.0));
    ps = fma(ps, r2, set(-1.0 / 5040.0));
    ps = fma(ps, r2, set(1.0 / 120.0));
    ps = fma(ps, r2, set(-1.0 / 6.0));
    const V sin_r = fma(r * r2, ps, r);
    V pc = set(1.0 / 20922789888000.0);
    pc = fma(pc, r2, set(-1.0 / 87178291200.0));
    pc = fma(pc, r2, set(1.0 / 479001600.0));
    pc = fma(pc, r2, set(-1.0 / 3628800.0));
    pc = fma(pc, r2, set(1.0 / 40320.0));
    pc = fma(pc, r2, set(-1.0 / 720.0));
    pc = fma(pc, r2, set(1.0 / 24.0));
    pc = fma(pc, r2, set(-0.5));
    const V cos_r = fma(pc, r2, set(1.0));
    const V q = fma(set(-4.0), _mm256_floor_pd(n * set(0.25)), n);       // 0, 1, 2, 3
    const V odd = fma(set(-2.0), _mm256_floor_pd(q * set(0.5)), q);      // 0, 1
    const V swap = _mm256_cmp_pd(odd, set(0.5), _CMP_GT_OQ);
    const V sin_sign = _mm256_and_pd(_mm256_cmp_pd(q, set(1.5), _CMP_GT_OQ), set(-0.0));
    const V cos_sign = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(q, set(0.5), _CMP_GT_OQ), _mm256_cmp_pd(q, set(2.5), _CMP_LT_OQ)),
        set(-0.0));
    s = _mm256_xor_pd(_mm256_blendv_pd(sin_r, cos_r, swap), sin_sign);
    c = _mm256_xor_pd(_mm256_blendv_pd(cos_r, sin_r, swap), cos_sign);
  }
};

}  // namespace

void far_sums_avx2(const Sources& s, const Observers& o, double* out, std::size_t tile_begin,
                   std::size_t tile_end) {
  far_sums_impl<Avx2>(s, o, out, tile_begin, tile_end);
}

void near_sums_avx2(const Sources& s, double k, const Observers& o, double* h, double* e,
                    std::size_t tile_begin, std::size_t tile_end) {
  near_sums_impl<Avx2>(s, k, o, h, e, tile_begin, tile_end);
}

// Sixteen independent chains of fused multiply-adds (more than the latency times the ports
// need), each a·x + b with a just below 1, so that the values stay bounded.
double fma_peak_avx2(long iterations) {
  __m256d acc[16];
  double start = 1.0;
  for (__m256d& v : acc) {
    v = _mm256_set1_pd(start);
    start += 0.001;
  }
  const __m256d a = _mm256_set1_pd(0.999999);
  const __m256d b = _mm256_set1_pd(1e-6);
  for (long it = 0; it < iterations; ++it) {
    for (__m256d& v : acc) v = _mm256_fmadd_pd(v, a, b);
  }
  __m256d total = acc[0];
  for (int i = 1; i < 16; ++i) total = total + acc[i];
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, total);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

}  // namespace ombrelta::pattern::detail
// NOLINTEND(portability-simd-intrinsics)

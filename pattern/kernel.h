// The radiation kernels of the pattern (pattern.h), inside the library and for its benchmark: sums
// over source samples, structure of arrays, one observation point per SIMD lane, so that a lane
// accumulates alone and no sum is ever split across lanes: every sum runs in the sources' order,
// the same on every instruction set and any thread count (pattern.cc splits the sources into
// blocks of a fixed size only when few directions are asked, whatever the thread count).
//
// Two builds of the same source (kernel_impl.h): one for x86-64 with AVX2 and FMA (kernel_avx2.cc,
// compiled for that target alone), chosen at run time when the processor has both; and a generic
// one in plain double arithmetic for every other machine. They agree to rounding (the AVX2 build
// fuses the multiply-adds the derivation writes as a·b + c, and evaluates sin and cos by its own
// polynomials to within 2 ulp).
#pragma once

#include <cstddef>

namespace ombrelta::pattern::detail {

/// Source samples: positions and J·dS, each array `n` long.
struct Sources {
  const double* x;
  const double* y;
  const double* z;
  const double* jxr;
  const double* jxi;
  const double* jyr;
  const double* jyi;
  const double* jzr;
  const double* jzi;
  std::size_t n;
};

/// Observation points (far: k times the unit direction), each array `m` long, m a multiple of
/// kLanes; the outputs are 6 arrays of m (x re, x im, y re, y im, z re, z im) from `out`.
struct Observers {
  const double* x;
  const double* y;
  const double* z;
  std::size_t m;
};

inline constexpr std::size_t kLanes = 8;  // observation points per tile (two AVX2 vectors)

/// Far field: out = Σ_n J_n·e^{j·(k r̂)·r_n}, for the tiles [tile_begin, tile_end) of kLanes points.
void far_sums(const Sources& s, const Observers& o, double* out, std::size_t tile_begin,
              std::size_t tile_end);

/// Near field of the sources at the points: h = Σ (1/R + jk)·g·(J × R̂) and
/// e = Σ −jk·g·(A·J − B·(J·R̂)·R̂), g = e^{−jkR}/R, A = 1 − j/(kR) − 1/(kR)², B = 1 − 3j/(kR) − 3/(kR)²
/// (the sources carry the 1/(4π)); R = r_obs − r_n.
// Derivation (η = 1, e^{jωt}): the vector potential of a current element J is J·G with
// G = e^{−jkR}/(4πR), whose gradient at the observer is −(jk + 1/R)·G·R̂; so H = ∇ × (J·G) =
// ∇G × J = (jk + 1/R)·G·(J × R̂). E = ∇ × H/(jk) expands to −jk·G·[(1 + 1/(jkR) − 1/(kR)²)·J −
// (1 + 3/(jkR) − 3/(kR)²)·(J·R̂)·R̂], and 1/(jkR) = −j/(kR) gives A and B. Far away (kR → ∞)
// A = B = 1 and E = −jk·G·(J − (J·R̂)R̂), the far kernel's radiation term. The tests check every
// term against a short dipole's fields written out in spherical coordinates.
void near_sums(const Sources& s, double k, const Observers& o, double* h, double* e,
               std::size_t tile_begin, std::size_t tile_end);

/// Floating-point operations per source–observer pair, each multiply, add and the two halves of
/// a fused multiply-add counted once, as the kernels are written (comparisons, selections,
/// rounding to an integer, square roots and divisions not counted).
inline constexpr double kFarFlops = 74;
inline constexpr double kNearFlops = 185;

/// A loop of independent fused multiply-adds on the kernels' instruction set, `iterations`
/// times 16 vectors: the machine's peak, for the benchmark. Returns its sums' total.
double fma_peak(long iterations);
/// Floating-point operations per iteration of fma_peak.
double fma_peak_flops_per_iteration();

const char* isa();

/// Runs the generic build even where the AVX2 one could run (for the tests and the benchmark).
void use_generic(bool generic);

}  // namespace ombrelta::pattern::detail

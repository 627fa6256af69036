// What the solvers' tests and benchmarks share: a fixed generator of random numbers, so that every
// run sees the same designs, and the box of classical designs they are drawn from.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "geometry/forward.h"

namespace ombrelta::random_designs {

/// splitmix64, its top 53 bits as a double in [0, 1).
struct Random {
  std::uint64_t state;
  double next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1p-53;
  }
  /// Uniform in [lo, hi).
  double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

/// `count` random physical designs of the forward model (geometry/forward.h) from `seed`: F 0.5
/// to 100 (log-uniform), THO 20° to 70°, THS 10° to 50° below THO, THE 5° to THS − 3°. With a
/// margin, the first of every five designs kept has a clearance margin h of 0 to margin·F; the
/// others, and all of them without a margin, have none.
inline std::vector<DoubleDesign> classical_box(std::uint64_t seed, int count, double margin = 0) {
  constexpr double kDeg = std::numbers::pi / 180;
  std::vector<DoubleDesign> out;
  Random random{seed};
  while (static_cast<int>(out.size()) < count) {
    const double F = 0.5 * std::pow(200.0, random.next());
    const double THO = random.in(20, 70) * kDeg;
    const double THS = random.in(10, 50) * kDeg;
    const double THE = random.in(5, THS / kDeg - 3) * kDeg;
    const double h = margin > 0 && out.size() % 5 == 0 ? random.in(0, margin) * F : 0;
    if (!(THS < THO)) continue;
    const DoubleDesign d = forward_design(F, THO, THS, THE, h);
    if (physical(d)) out.push_back(d);
  }
  return out;
}

}  // namespace ombrelta::random_designs

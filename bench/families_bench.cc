// Each family's solver (complete/families.h) per design, for every set of four that fixes one,
// beside today's complete solver of the classical Cassegrain (complete/solve_any.h) in the same
// run and the same iterations, in alternation, so that a machine that changes speed affects both
// alike. The target is 2×.
//
// The designs: 40 random physical designs of each family's forward model, F 0.5 to 5
// (log-uniform), To 25° to 60°, THS 10° to 30° below To, Te 6° to 16° (below THS in a classical
// family), every fifth with a margin h of ±3 % of F (the compensated Gregorian: 1.2 to 3 times
// the lower edge's height); a fixed seed. Today's solver gets the classical Cassegrain designs of
// the same angles, in the same set, or in Dm F To Te where it refuses the set (Dm F To Ds).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "complete/families.h"
#include "complete/solve_any.h"
#include "ratio_reporter.h"
#include "tests/random_designs.h"

namespace ombrelta::bench {
namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr int kDesigns = 40;

using random_designs::Random;

struct Pair {
  FamilyDesign family;
  DoubleDesign classical;
};

const std::vector<Pair>& designs(Family f) {
  static std::array<std::vector<Pair>, kFamilyCount> all;
  std::vector<Pair>& out = all[static_cast<std::size_t>(f)];
  if (!out.empty()) return out;
  Random random{2027 + static_cast<std::uint64_t>(f)};
  while (static_cast<int>(out.size()) < kDesigns) {
    const double F = 0.5 * std::pow(10.0, random.next());
    const double To = random.in(25, 60) * kDeg;
    const double THS = random.in(10, 30) * kDeg;
    const double Te = random.in(6, 16) * kDeg;
    if (!(THS < To) || !(Te < THS)) continue;
    double h = out.size() % 5 == 4 ? random.in(-0.03, 0.03) * F : 0.0;
    if (f == Family::kCompensatedGregorian) h = 2 * F * std::tan((To - THS) / 2) * random.in(1.2, 3);
    const FamilyDesign d = family_design(f, F, To, THS, Te, h);
    const DoubleDesign c = forward_design(F, To, THS, Te, f == Family::kCompensatedGregorian ? 0.0 : h);
    if (family_failures(d).empty() && physical(c)) out.push_back({d, c});
  }
  return out;
}

std::string name_of(const std::array<Param, 4>& set) {
  std::string s;
  for (const Param p : set) {
    if (!s.empty()) s += '_';
    s += param_info(p).symbol;
  }
  return s;
}

void family_beside_today(benchmark::State& state, Family f, std::array<Param, 4> set) {
  const std::array<Param, 4> today_set =
      fixes_design(set) ? set : std::array<Param, 4>{Param::kDM, Param::kF, Param::kTHO, Param::kTHE};
  std::vector<FamilyPrescription> given;
  std::vector<Prescription> today;
  for (const Pair& d : designs(f)) {
    FamilyPrescription p{f, {}, d.family.H};
    Prescription t;
    for (std::size_t i = 0; i < 4; ++i) {
      p.given[i] = {set[i], param_value(d.family, set[i])};
      t.given[i] = {today_set[i], param_value(d.classical, today_set[i])};
    }
    t.h = d.classical.H;
    given.push_back(p);
    today.push_back(t);
  }
  using Clock = std::chrono::steady_clock;
  double family_s = 0;
  double today_s = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    for (const FamilyPrescription& p : given) benchmark::DoNotOptimize(solve_family(p));
    const Clock::time_point t1 = Clock::now();
    for (const Prescription& p : today) benchmark::DoNotOptimize(solve_any(p));
    const Clock::time_point t2 = Clock::now();
    family_s += std::chrono::duration<double>(t1 - t0).count();
    today_s += std::chrono::duration<double>(t2 - t1).count();
  }
  const double ops = static_cast<double>(state.iterations()) * kDesigns;
  state.counters["family_ns"] = family_s * 1e9 / ops;
  state.counters["today_ns"] = today_s * 1e9 / ops;
}

}  // namespace
}  // namespace ombrelta::bench

int main(int argc, char** argv) {
  using namespace ombrelta;
  using namespace ombrelta::bench;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  for (const Family f : kFamilies) {
    for (int a = 0; a < kParamCount; ++a)
      for (int b = a + 1; b < kParamCount; ++b)
        for (int c = b + 1; c < kParamCount; ++c)
          for (int e = c + 1; e < kParamCount; ++e) {
            const std::array<Param, 4> set{Param(a), Param(b), Param(c), Param(e)};
            if (!why_not_fixed(f, set).empty()) continue;
            std::string family(family_name(f));
            for (char& ch : family) ch = ch == ' ' ? '_' : ch;
            const std::string name = family + "/" + name_of(set);
            benchmark::RegisterBenchmark(name.c_str(), family_beside_today, f, set);
            reporter.pair(name, name, "family_ns", "today_ns", 2.0);
          }
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

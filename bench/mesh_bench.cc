// The reflectors' meshes against the tolerance: how long both take to make (choosing the ring
// counts included, mesh/mesh.h) and how long each file takes to write, with the triangle counts
// and the files' sizes as counters. The worked design (F 1, THO 45°, THS 35.2368°, THE 15°; DM
// 1.5144), at tolerances from 1e-2·DM down to 1e-6·DM. Each tenfold finer tolerance asks for
// √10 times the rings, so about ten times the triangles, time and bytes; written ring by ring, the
// files take the same memory at every tolerance.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>

#include "complete/families.h"
#include "engine/mesh_formats.h"
#include "mesh/mesh.h"

namespace {

using namespace ombrelta;

DoubleDesign worked() {
  const double deg = std::numbers::pi / 180;
  return forward_design(1, 45 * deg, 35.2368 * deg, 15 * deg);
}

// The argument is the tolerance's exponent: 10^(−arg)·DM.
double tolerance(const DoubleDesign& d, const benchmark::State& state) {
  return std::pow(10.0, -static_cast<double>(state.range(0))) * d.DM;
}

void counters(benchmark::State& state, const AntennaMesh& a) {
  state.counters["main_rings"] = a.main_reflector.rings;
  state.counters["sub_rings"] = a.subreflector.rings;
  state.counters["triangles"] =
      static_cast<double>(a.main_reflector.triangles.size() + a.subreflector.triangles.size());
}

void BM_MeshAntenna(benchmark::State& state) {
  const DoubleDesign d = worked();
  const double t = tolerance(d, state);
  AntennaMesh a;
  for (auto _ : state) {
    a = mesh_antenna(d, t);
    benchmark::DoNotOptimize(a.main_reflector.vertices.data());
  }
  counters(state, a);
  state.counters["triangles_per_s"] = benchmark::Counter(
      state.counters["triangles"] * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The meshes of a design of each family (F 1, To 45°, THS 30°, Te 12°; the compensated
// Gregorian's margin 0.3), against today's classical path on the same classical design: the
// tilted feed's polar distance and the ellipsoid's curvature bound cost the rings they ask for.
void BM_MeshFamily(benchmark::State& state) {
  const double deg = std::numbers::pi / 180;
  const Family f = kFamilies[static_cast<std::size_t>(state.range(0))];
  const FamilyDesign d =
      family_design(f, 1, 45 * deg, 30 * deg, 12 * deg, f == Family::kCompensatedGregorian ? 0.3 : 0.0);
  const double t = std::pow(10.0, -static_cast<double>(state.range(1))) * d.DM;
  AntennaMesh a;
  for (auto _ : state) {
    a = mesh_antenna(d, t);
    benchmark::DoNotOptimize(a.main_reflector.vertices.data());
  }
  counters(state, a);
  state.SetLabel(std::string(family_name(f)));
}

// Writing one format of the meshes; the file's bytes (both files for STL) as a counter.
template <typename Write>
void file_bench(benchmark::State& state, const Write& write) {
  const DoubleDesign d = worked();
  const AntennaMesh a = mesh_antenna(d, tolerance(d, state));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = write(a);
    benchmark::ClobberMemory();
  }
  counters(state, a);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_WriteStl(benchmark::State& state) {
  file_bench(state, [](const AntennaMesh& a) {
    return engine::mesh_stl(a, Reflector::kMain).size() + engine::mesh_stl(a, Reflector::kSub).size();
  });
}

void BM_WriteObj(benchmark::State& state) {
  file_bench(state, [](const AntennaMesh& a) { return engine::mesh_obj(a).size(); });
}

void BM_WriteRims(benchmark::State& state) {
  file_bench(state, [](const AntennaMesh& a) { return engine::mesh_rims_csv(a).size(); });
}

// What ombrelta-design does for --stl and --obj: the plan (the ring counts, two rings held at a
// time), then both STL files and the OBJ made ring by ring into a sink that counts their bytes.
// Memory held: the largest piece handed on and two rings of the finer reflector (vertices and
// normals, 24 bytes each), whatever the files' size.
void BM_StreamMeshFiles(benchmark::State& state) {
  const DoubleDesign d = worked();
  const double t = tolerance(d, state);
  std::size_t bytes = 0;
  std::size_t largest = 0;
  MeshPlan plan;
  for (auto _ : state) {
    plan = plan_meshes(d, t);
    const RingMaker main(d, Reflector::kMain, plan.main_rings);
    const RingMaker sub(d, Reflector::kSub, plan.sub_rings);
    bytes = 0;
    const engine::Sink count = [&](std::string_view piece) {
      bytes += piece.size();
      largest = std::max(largest, piece.size());
    };
    engine::write_stl(main, Reflector::kMain, plan.frame, count);
    engine::write_stl(sub, Reflector::kSub, plan.frame, count);
    engine::write_obj(main, sub, plan.frame, t, count);
  }
  const int rings = std::max(plan.main_rings, plan.sub_rings);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["held_bytes"] = static_cast<double>(largest + 2 * 2 * 24 * 6 * static_cast<std::size_t>(rings));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

BENCHMARK(BM_MeshAntenna)->DenseRange(2, 6)->ArgName("tolerance_exp")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshFamily)
    ->ArgsProduct({{0, 1, 2, 3}, {4, 5}})
    ->ArgNames({"family", "tolerance_exp"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteStl)->DenseRange(2, 6)->ArgName("tolerance_exp")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteObj)->DenseRange(2, 6)->ArgName("tolerance_exp")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRims)->DenseRange(2, 6)->ArgName("tolerance_exp")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamMeshFiles)->DenseRange(2, 6)->ArgName("tolerance_exp")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

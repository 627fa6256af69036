// Time per solve of each option solver, and of the two closing quantities, on the worked designs.
#include <benchmark/benchmark.h>

#include <string_view>

#include "geometry/design.h"
#include "geometry/solvers.h"

namespace ombrelta {
namespace {

// These worked designs do not pause; a pause would do nothing here.
const Pause kSilent = [](std::string_view) {};

float rad(float degrees) { return degrees * DTR; }

using Solver = void (*)(DesignGeometry&, const Pause&);

void BM_Solve(benchmark::State& state, Solver solve, DesignGeometry prescribed) {
  for (auto _ : state) {
    DesignGeometry g = prescribed;
    benchmark::DoNotOptimize(g);
    solve(g, kSilent);
    benchmark::DoNotOptimize(g);
  }
}

DesignGeometry option1() {
  DesignGeometry g;
  g.F = 1.0f;
  g.THO = rad(45.0f);
  g.DS = 0.2f;
  g.THE = rad(15.0f);
  return g;
}
DesignGeometry option2() {
  DesignGeometry g;
  g.DM = 1.5144f;
  g.F = 1.0f;
  g.DS = 0.2f;
  g.THE = rad(15.0f);
  return g;
}
DesignGeometry option3() {
  DesignGeometry g;
  g.DM = 100.0f;
  g.F = 60.0f;
  g.THO = rad(45.0f);
  g.THE = rad(15.0f);
  return g;
}
DesignGeometry option4() {
  DesignGeometry g;
  g.DM = 100.0f;
  g.THO = rad(45.0f);
  g.DS = 8.6519f;
  g.DISTM = 48.692f;
  return g;
}
DesignGeometry option5() {
  DesignGeometry g;
  g.DM = 10.0f;
  g.DS = 2.2228f;
  g.THE = rad(10.0f);
  g.DISTM = 1.1074f;
  return g;
}

BENCHMARK_CAPTURE(BM_Solve, ocageo1, ocageo1, option1());
BENCHMARK_CAPTURE(BM_Solve, ocageo2, ocageo2, option2());
BENCHMARK_CAPTURE(BM_Solve, ocageo3, ocageo3, option3());
BENCHMARK_CAPTURE(BM_Solve, ocageo4, ocageo4, option4());
BENCHMARK_CAPTURE(BM_Solve, ocageo5, ocageo5, option5());

// The option 1 design, as solved.
void BM_Cleara(benchmark::State& state) {
  float F = 1.0f, C = 0.2573854f, THO = rad(45.0f), THS = rad(35.23683f), ECC = 2.416228f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F);
    benchmark::DoNotOptimize(cleara(F, C, THO, THS, ECC));
  }
}
BENCHMARK(BM_Cleara);

void BM_Centero(benchmark::State& state) {
  float F = 1.0f, THO = rad(45.0f), THS = rad(35.23683f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(F);
    benchmark::DoNotOptimize(centero(F, THO, THS));
  }
}
BENCHMARK(BM_Centero);

}  // namespace
}  // namespace ombrelta

BENCHMARK_MAIN();

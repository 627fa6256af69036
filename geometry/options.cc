/*
 * Binds each option number to its solver and prescribed parameters in one constant table, which
 * both the search by parameter set and the solve read through option_spec.
 */
#include "geometry/options.h"

#include <algorithm>
#include <cassert>

#include "geometry/clearance.h"
#include "geometry/solvers.h"

namespace ombrelta {

namespace {

using enum Param;

constexpr std::array<OptionSpec, kOptionCount> kOptionTable{{
    {ocageo1, {kF, kTHO, kDS, kTHE}},
    {ocageo2, {kDM, kF, kDS, kTHE}},
    {ocageo3, {kDM, kF, kTHO, kTHE}},
    {ocageo4, {kDM, kTHO, kDS, kDISTM}},
    {ocageo5, {kDM, kDS, kTHE, kDISTM}},
}};

}  // namespace

const OptionSpec& option_spec(int option) {
  // The 0 that option_prescribing returns for no match is outside this range.
  assert(option >= 1 && option <= kOptionCount);
  return kOptionTable[static_cast<std::size_t>(option - 1)];
}

int option_prescribing(std::span<const Param> four) {
  if (four.size() != 4) return 0;
  for (int option = 1; option <= kOptionCount; ++option) {
    const auto& prescribed = option_spec(option).prescribed;
    // Both directions are checked because of duplicates: F, F, THO, DS passes the first test
    // against option 1, but the second finds F twice and THE missing.
    const bool same = std::all_of(four.begin(), four.end(), [&](Param p) {
                        return std::count(prescribed.begin(), prescribed.end(), p) == 1;
                      }) &&
                      std::all_of(prescribed.begin(), prescribed.end(), [&](Param p) {
                        return std::count(four.begin(), four.end(), p) == 1;
                      });
    if (same) return option;
  }
  return 0;
}

void solve(DesignGeometry& g, int option, const Pause& pause) {
  option_spec(option).solver(g, pause);
  // Must follow the solver: no option prescribes C, THS or ECC.
  g.CLR = cleara(g.F, g.C, g.THO, g.THS, g.ECC);
  g.XCEN = centero(g.F, g.THO, g.THS);
}

}  // namespace ombrelta

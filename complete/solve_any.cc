// The complete solver's entry: which sets fix a design, and every design of one. The eliminations
// are in eliminate.cc, the polynomials' roots in polynomial.cc, the explanation of a prescription
// without a design in explain.cc.
#include "complete/solve_any.h"

#include "complete/eliminate.h"

namespace ombrelta {

using complete_detail::bit;

bool fixes_design(std::span<const Param> params) { return why_not_fixed(params).empty(); }

std::string why_not_fixed(std::span<const Param> params) {
  unsigned mask = 0;
  for (const Param p : params) {
    if ((mask & bit(p)) != 0) return std::string(param_info(p).symbol) + " is given twice";
    mask |= bit(p);
  }
  if (params.size() != 4) {
    return "four parameters are needed, " + std::to_string(params.size()) + " given";
  }
  if (mask == complete_detail::kOverDetermined) {
    return "Dm, F and To fix Ds (G1, G2): prescribe Te or Lm instead of one of them";
  }
  return {};
}

std::vector<DoubleDesign> solve_any(const Prescription& p) {
  const std::array<Param, 4> params{p.given[0].param, p.given[1].param, p.given[2].param, p.given[3].param};
  if (!fixes_design(params)) return {};
  return complete_detail::physical_designs(complete_detail::known_of(p));
}

}  // namespace ombrelta

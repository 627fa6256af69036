// Inside the complete solver (complete/solve_any.h): the fourteen sets of four prescribed values,
// each eliminated to one polynomial in x = tan(THS/2), and its roots closed into designs. Shared
// by solve_any.cc and the no-design explanation (explain.cc); no other library includes it.
//
/// Scale: the lengths (and h) are divided by the largest prescribed length before a polynomial is
/// built, so that its coefficients are of order one whatever the unit (the polynomials grow as a
/// length to the sixth power), and the designs are rebuilt at the prescribed scale. A design at
/// 1e-300 or 1e300 comes back as it does at 1.
///
/// Accuracy limit: where To is prescribed and Ds/Dm is small, R2 fixes x through T − x, which is
/// Ds/Dm·(T + x) (h = 0): the problem itself is that ill-conditioned, so prescribed values carrying
/// a relative error e (rounding, or the digits typed) fix Ds only to about e·Dm/Ds. The design is
/// found all the same: Ds is compared with its own size and 1e-7·Dm (eliminate.cc, size_of).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "complete/solve_any.h"
#include "geometry/forward.h"
#include "geometry/options.h"

namespace ombrelta::complete_detail {

constexpr unsigned bit(Param p) { return 1u << static_cast<unsigned>(p); }

/// The prescription by parameter: value and whether it is given.
struct Known {
  std::array<double, kParamCount> v{};
  unsigned mask = 0;
  double h = 0;
  bool has(Param p) const { return (mask & bit(p)) != 0; }
  double operator[](Param p) const { return v[static_cast<std::size_t>(p)]; }
};

/// Dm F To Ds: Dm, F and To fix THS by G1 and then Ds by G2.
inline constexpr unsigned kOverDetermined = bit(Param::kDM) | bit(Param::kF) | bit(Param::kTHO) | bit(Param::kDS);

/// The relative mismatch within which a design gives a prescribed value back: a true root agrees
/// to rounding (about 1e-14), a root that squaring brought in or one where a cleared denominator
/// vanished is far off.
inline constexpr double kGivesBack = 1e-7;

Known known_of(const Prescription& p);

/// The condition a prescribed value fails on its own (a length not positive or not finite, an
/// angle outside the range any physical design has), if any.
std::optional<Physical> own_failure(const Known& k);

/// Every closure of the relations that gives the prescription back (kGivesBack): the physical
/// designs into `physical_ones`, the others into `others` when it is given. Unsorted.
void candidates(const Known& k, std::vector<DoubleDesign>& physical_ones, std::vector<DoubleDesign>* others);

/// Every physical design, ascending in THS then THO, each once.
std::vector<DoubleDesign> physical_designs(const Known& k);

}  // namespace ombrelta::complete_detail

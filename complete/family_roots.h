// Inside the families' solver: what the eliminations of complete/gregorian.cc and
// complete/compensated.cc share, the polishing of a polynomial's root into a design that gives
// its prescription back to rounding.
#pragma once

#include <cmath>
#include <limits>
#include <optional>

#include "complete/families.h"

namespace ombrelta::complete_detail {

/// The relative mismatch of a design's value p with the prescribed `want`: Lm to the
/// paraboloid's distance 2·F/(1 + cos α) along the axis it is the difference of (as families.cc
/// compares it), any other length to its own size.
inline double family_mismatch(const FamilyDesign& d, Param p, double want) {
  const double size = p == Param::kDISTM ? std::fabs(want) + 2 * d.F / (1 + std::cos(d.ALPHA)) : std::fabs(want);
  return (param_value(d, p) - want) / size;
}

/// A root y of a polynomial is exact to its last bit, but the polynomial is a product of sums:
/// where its terms nearly cancel (a small THS, T − x), the root carries their rounding over its
/// small slope (1e-12 of y seen, 1e-9 in a length). Secant steps on the relative mismatch of the
/// value `q` that the closing does not impose, a residual of the relations themselves, bring the
/// root back to what rounding of the design allows; a step is kept only when it lowers the
/// mismatch. A root whose mismatch exceeds 1e-6 is left as it is. `design_at(y)` closes y into a
/// design, or none.
template <class DesignAt>
std::optional<FamilyDesign> polished_root(const DesignAt& design_at, double y, Param q, double want) {
  constexpr double kEps = std::numeric_limits<double>::epsilon();
  std::optional<FamilyDesign> d = design_at(y);
  if (!d) return d;
  double m = family_mismatch(*d, q, want);
  // A mismatch beyond 1e-6 is no rounding: a root that a squaring brought in, or a closure edge
  // that is not the higher one, left as it is to be dropped (its polishing could walk it onto
  // another root's design, found twice then).
  if (!(std::fabs(m) > 64 * kEps) || !(std::fabs(m) < 1e-6)) return d;
  double y_prev = y * (1 - 1e-7);
  const std::optional<FamilyDesign> prev = design_at(y_prev);
  if (!prev) return d;
  double m_prev = family_mismatch(*prev, q, want);
  for (int step = 0; step < 4 && m != m_prev; ++step) {
    const double next = y - m * (y - y_prev) / (m - m_prev);
    const std::optional<FamilyDesign> e = design_at(next);
    if (!e) break;
    const double m_next = family_mismatch(*e, q, want);
    if (!(std::fabs(m_next) < std::fabs(m))) break;
    y_prev = y;
    m_prev = m;
    y = next;
    m = m_next;
    d = e;
    if (std::fabs(m) <= 4 * kEps) break;
  }
  return d;
}

}  // namespace ombrelta::complete_detail

// Inside the families' solver (complete/families.h): the classical Gregorian's fourteen sets of
// four, each eliminated to one polynomial in x = tan(THS/2) as the classical Cassegrain's are
// (complete/eliminate.h), and each root closed into a design. Included by families.cc alone.
//
/// Coverage: every solution of the relations with THS in (0°, 90°) is a root of its set's
/// polynomial in [0, 1], and every such root is found (complete/polynomial.h, roots_by_signs:
/// Descartes' rule of signs, clusters by Rolle's theorem).
/// A root that a squaring or a cleared denominator brought in is kept here; the caller drops it,
/// as its design does not give the prescription back.
#pragma once

#include <array>
#include <vector>

#include "complete/solve_any.h"
#include "geometry/family.h"

namespace ombrelta::complete_detail {

/// The closures of the classical Gregorian's relations with the four prescribed values and the
/// margin h: the designs of every root, physical or not, some not giving the prescription back.
/// The parameters fix designs (not Dm F To Lm) and each value passes its own check.
std::vector<FamilyDesign> gregorian_closures(const std::array<Prescribed, 4>& given, double h);

}  // namespace ombrelta::complete_detail

// Inside the families' solver (complete/families.h): the compensated families' sets Dm F To Ds and
// Dm F To Lm, where Dm, F and To fix the aperture and the feed's Te is the unknown, each eliminated
// to polynomials in t = tan(α/2), the subreflector axis's tilt. Included by families.cc alone.
//
/// Coverage: every solution is a root of one of the set's polynomials (one for each subreflector
/// edge the margin may be measured at, and for Ds each of the two chord ratios) with
/// −1/b < t < 0, b the aperture's mean half-angle tangent (compensated.cc: every compensated
/// design's tilt lies there), sought in t over [max(−1, −1/b), 0] and in 1/t over [−1, −b]; every
/// such root is found (complete/polynomial.h, roots_by_signs). A root that the squaring brought in
/// (k of the other sign) is dropped here; one whose closure edge is not the higher one is kept,
/// and the caller drops it, as its design does not give the prescription back.
#pragma once

#include <array>
#include <vector>

#include "complete/solve_any.h"
#include "geometry/family.h"

namespace ombrelta::complete_detail {

/// Whether the compensated solver below takes the set: Dm F To with Ds or Lm.
bool compensated_closed_aperture(unsigned mask);

/// The closures of a compensated family's relations with the four prescribed values (Dm F To and
/// Ds or Lm) and the margin h: the designs of every root, physical or not, some not giving the
/// prescription back. Each value passes its own check.
std::vector<FamilyDesign> compensated_closures(Family family, const std::array<Prescribed, 4>& given, double h);

}  // namespace ombrelta::complete_detail

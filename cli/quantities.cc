/*
 * Keeps the wording of each design quantity in a table that runs parallel to kQuantities, and
 * finds rows in it by pointer to member. A parameter leads to its field, the field to an index,
 * and the index to the row, so the lookup is right only while both tables share one order. A
 * compile-time check holds them to it.
 */
#include "cli/quantities.h"

#include <cassert>

namespace ombrelta::cli {

namespace {

constexpr std::string_view kDM = "projected aperture of the main reflector paraboloid";
constexpr std::string_view kF = "focal length of the main reflector paraboloid";
constexpr std::string_view kTHO =
    "angle at the focus F1 between the paraboloid axis and the bisector of the directions to the "
    "main reflector edges";
constexpr std::string_view kDS = "edge-to-edge chord of the subreflector";
constexpr std::string_view kTHE = "half the angle the subreflector subtends at the feed point F2";
constexpr std::string_view kDISTM =
    "distance from the main reflector surface to the feed point F2 along the subreflector axis";

// The last column is empty for a quantity that is only solved for. The size comes from
// kQuantities: a row too many does not compile, and a row too few leaves an empty name at the end
// for rows_match to find.
constexpr std::array<QuantityWords, kQuantities.size()> kTable{{
    {"DM", "Main reflector diameter", kDM, "main reflector diameter", "main reflector diameter"},
    {"F", "Focal length", kF, "focal length", "main reflector focal length"},
    {"THO", "Offset angle of main reflector", kTHO, "offset angle", "main reflector offset angle"},
    {"DS", "Subreflector diameter", kDS, "subreflector diameter", "subreflector diameter"},
    {"A", "Subreflector hyperboloid a", "semi-transverse axis a of the subreflector hyperbola", "hyperboloid a", ""},
    {"C", "Half interfocal distance", "half the distance c from the focus F1 to the feed point F2",
     "half interfocal c", ""},
    {"THS", "Half subtended angle SR coord", "half the angle the main reflector subtends at F1",
     "MR half angle at F1", ""},
    {"THE", "Half feed subtended angle", kTHE, "feed half angle", "feed half-subtended angle"},
    {"ECC", "Eccentricity", "eccentricity c/a of the subreflector hyperbola, above 1 for a hyperboloid",
     "eccentricity", ""},
    {"DISTM", "MR surface to Feed point", kDISTM, "MR to feed point", "main to feed distance"},
    {"THV", "SR edge angle from MR vertex",
     "angle at which the main reflector point on the subreflector axis sees the subreflector edge",
     "SR edge angle at MR", ""},
    {"CLR", "Beam clearance",
     "gap between the subreflector edge and the beam from the main reflector's lower edge; "
     "negative when the subreflector reaches into the beam",
     "beam clearance", ""},
    {"XCEN", "Center of MR offset", "distance of the aperture centre from the paraboloid axis", "centre of MR offset",
     ""},
}};

// Each row is the quantity of kQuantities at its index, and each primary parameter has its words.
constexpr bool rows_match() {
  // Comparing names place by place catches a row that is missing, swapped or misspelt.
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    if (kTable[i].name != kQuantities[i].name) return false;
  }
  for (const ParamInfo& p : kParams) {
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
      // Matched by field, the same key that quantity_index uses, so the row checked here is the
      // row parameter_words returns.
      if (kQuantities[i].field == p.field && kTable[i].parameter.empty()) return false;
    }
  }
  return true;
}
static_assert(rows_match());

}  // namespace

const std::array<QuantityWords, kQuantities.size()> kQuantityWords = kTable;

std::size_t quantity_index(float DesignGeometry::*field) {
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    if (kQuantities[i].field == field) return i;
  }
  // A field outside kQuantities is a caller's mistake: it stops a build with asserts, while one
  // with NDEBUG goes on with index 0, the row of DM.
  assert(false && "every field of the record is a quantity");
  return 0;
}

// The reference points into a table of static lifetime, so callers may keep it.
const QuantityWords& parameter_words(Param p) { return kQuantityWords[quantity_index(param_info(p).field)]; }

}  // namespace ombrelta::cli

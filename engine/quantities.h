// The front end's words for the 13 quantities of a design, in one table: how a report labels
// each, what it measures, its short name in a picture's legend, and, for the six primary
// parameters, how the help and a plot's axis name it as a parameter. The quantities themselves
// (field, record name, dimension) are the engine's (geometry/design.h, kQuantities); this table
// is indexed like that one, and a static_assert below checks each row's name.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "geometry/design.h"
#include "geometry/options.h"

namespace ombrelta::engine {

struct QuantityWords {
  std::string_view name;       // the record's name, as in kQuantities: the row's key
  std::string_view label;      // as a report labels it: "Main reflector diameter"
  std::string_view meaning;    // what it measures
  std::string_view short_name; // a legend's name: "main reflector diameter"
  std::string_view parameter;  // as a parameter: "main reflector diameter"; empty for a solved-only one
};

// Meanings that a parameter and its quantity share.
namespace words {
inline constexpr std::string_view kDM = "projected aperture of the main reflector paraboloid";
inline constexpr std::string_view kF = "focal length of the main reflector paraboloid";
inline constexpr std::string_view kTHO =
    "angle at the focus F1 between the paraboloid axis and the bisector of the directions to the "
    "main reflector edges";
inline constexpr std::string_view kDS = "edge-to-edge chord of the subreflector";
inline constexpr std::string_view kTHE = "half the angle the subreflector subtends at the feed point F2";
inline constexpr std::string_view kDISTM =
    "distance from the main reflector surface to the feed point F2 along the subreflector axis";

}  // namespace words

/// Indexed like kQuantities.
inline constexpr std::array<QuantityWords, kQuantities.size()> kQuantityWords{{
    {"DM", "Main reflector diameter", words::kDM, "main reflector diameter", "main reflector diameter"},
    {"F", "Focal length", words::kF, "focal length", "main reflector focal length"},
    {"THO", "Offset angle of main reflector", words::kTHO, "offset angle", "main reflector offset angle"},
    {"DS", "Subreflector diameter", words::kDS, "subreflector diameter", "subreflector diameter"},
    {"A", "Subreflector hyperboloid a", "semi-transverse axis a of the subreflector hyperbola", "hyperboloid a", ""},
    {"C", "Half interfocal distance", "half the distance c from the focus F1 to the feed point F2",
     "half interfocal c", ""},
    {"THS", "Half subtended angle SR coord", "half the angle the main reflector subtends at F1",
     "MR half angle at F1", ""},
    {"THE", "Half feed subtended angle", words::kTHE, "feed half angle", "feed half-subtended angle"},
    {"ECC", "Eccentricity", "eccentricity c/a of the subreflector hyperbola, above 1 for a hyperboloid",
     "eccentricity", ""},
    {"DISTM", "MR surface to Feed point", words::kDISTM, "MR to feed point", "main to feed distance"},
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

/// The index in kQuantities of a primary parameter's quantity.
constexpr std::size_t quantity_index(Param p) {
  std::size_t i = 0;
  while (i + 1 < kQuantities.size() && kQuantities[i].field != param_info(p).field) ++i;
  return i;
}

/// The words of a primary parameter.
constexpr const QuantityWords& parameter_words(Param p) { return kQuantityWords[quantity_index(p)]; }

// Each row is the quantity of kQuantities at its index, and each primary parameter has its words.
constexpr bool words_match_quantities() {
  for (std::size_t i = 0; i < kQuantities.size(); ++i) {
    if (kQuantityWords[i].name != kQuantities[i].name) return false;
  }
  return std::ranges::all_of(kParams, [](const ParamInfo& p) {
    return kQuantities[quantity_index(p.param)].field == p.field && !parameter_words(p.param).parameter.empty();
  });
}
static_assert(words_match_quantities());

}  // namespace ombrelta::engine

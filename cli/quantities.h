// The front end's words for the 13 quantities of a design, in one table: how a report labels
// each, what it measures, its short name in a picture's legend, and, for the six primary
// parameters, how the help and a plot's axis name it as a parameter. The quantities themselves
// (field, record name, dimension) are the engine's (geometry/design.h, kQuantities); this table
// is indexed like that one, and a static_assert in quantities.cc checks each row's name.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "geometry/design.h"
#include "geometry/options.h"

namespace ombrelta::cli {

struct QuantityWords {
  std::string_view name;       // the record's name, as in kQuantities: the row's key
  std::string_view label;      // as a report labels it: "Main reflector diameter"
  std::string_view meaning;    // what it measures
  std::string_view short_name; // a legend's name: "main reflector diameter"
  std::string_view parameter;  // as a parameter: "main reflector diameter"; empty for a solved-only one
};

/// Indexed like kQuantities.
extern const std::array<QuantityWords, kQuantities.size()> kQuantityWords;

/// The index in kQuantities of a quantity's field.
std::size_t quantity_index(float DesignGeometry::*field);

/// The words of a primary parameter.
const QuantityWords& parameter_words(Param p);

}  // namespace ombrelta::cli

/*
 * Matches parameter names, reads numbers and puts options and units into words for the command
 * line. Names are looked up in kParams, and the sets of prescribed parameters come from
 * option_spec, so the option texts and the prescribed test follow the same tables. Failures come
 * back as an empty optional, with a reason from read_number. Nothing here changes shared state, so
 * the functions can be called in any order.
 */
#include "cli/parameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "lexical/decimal.h"

namespace ombrelta::cli {

namespace {

// The cast to unsigned char is needed because std::toupper is undefined for a negative char, which
// a non-ASCII byte can be. Sizes are compared first, so a prefix never matches and b is not read
// past its end.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Both tables below share these descriptions, so a parameter and the quantity it sets are worded
// alike.
constexpr std::string_view kDM = "projected aperture of the main reflector paraboloid";
constexpr std::string_view kF = "focal length of the main reflector paraboloid";
constexpr std::string_view kTHO =
    "angle at the focus F1 between the paraboloid axis and the bisector of the directions to the "
    "main reflector edges";
constexpr std::string_view kDS = "edge-to-edge chord of the subreflector";
constexpr std::string_view kTHE = "half the angle the subreflector subtends at the feed point F2";
constexpr std::string_view kDISTM =
    "distance from the main reflector surface to the feed point F2 along the subreflector axis";

}  // namespace

const std::array<ParamText, kParamCount> kParamTexts{{
    {"main reflector diameter", kDM},
    {"main reflector focal length", kF},
    {"main reflector offset angle", kTHO},
    {"subreflector diameter", kDS},
    {"feed half-subtended angle", kTHE},
    {"main to feed distance", kDISTM},
}};

// Keep one row for each entry of kQuantities: a surplus row fails to compile, but a missing one
// compiles and leaves empty texts at the end.
const std::array<ParamText, kQuantities.size()> kQuantityTexts{{
    {"Main reflector diameter", kDM},
    {"Focal length", kF},
    {"Offset angle of main reflector", kTHO},
    {"Subreflector diameter", kDS},
    {"Subreflector hyperboloid a", "semi-transverse axis a of the subreflector hyperbola"},
    {"Half interfocal distance", "half the distance c from the focus F1 to the feed point F2"},
    {"Half subtended angle SR coord", "half the angle the main reflector subtends at F1"},
    {"Half feed subtended angle", kTHE},
    {"Eccentricity", "eccentricity c/a of the subreflector hyperbola, above 1 for a hyperboloid"},
    {"MR surface to Feed point", kDISTM},
    {"SR edge angle from MR vertex",
     "angle at which the main reflector point on the subreflector axis sees the subreflector edge"},
    {"Beam clearance",
     "gap between the subreflector edge and the beam from the main reflector's lower edge; "
     "negative when the subreflector reaches into the beam"},
    {"Center of MR offset", "distance of the aperture centre from the paraboloid axis"},
}};

std::optional<Param> find_param(std::string_view name) {
  const auto* p = std::find_if(kParams.begin(), kParams.end(), [name](const ParamInfo& info) {
    return same_name(name, info.symbol) || same_name(name, info.name);
  });
  if (p == kParams.end()) return std::nullopt;
  return p->param;
}

std::optional<float> read_number(std::string_view text, std::string& why) {
  // Set before parsing, so the text is also there after a success; it means something only when
  // the result is empty.
  why = "is not a number";
  const std::optional<Decimal> number = parse_decimal(text);
  if (!number) return std::nullopt;
  const float value = decimal_float(*number);
  // A decimal can be well formed and still exceed the largest float, about 3.4e38, as 1e39 does.
  if (std::isinf(value)) {
    why = "is too large for a 32-bit float";
    return std::nullopt;
  }
  return value;
}

std::string option_symbols(int option) {
  std::string s;
  for (const Param p : option_spec(option).prescribed) {
    if (!s.empty()) s += ' ';
    s += param_info(p).symbol;
  }
  return s;
}

std::string valid_sets() {
  std::string s;
  for (int option = 1; option <= kOptionCount; ++option) {
    std::string names;
    for (const Param p : option_spec(option).prescribed) {
      if (!names.empty()) names += ' ';
      names += param_info(p).name;
    }
    s += "  option " + std::to_string(option) + ": " + option_symbols(option) + "  (" + names + ")\n";
  }
  return s;
}

// Compares pointers to members, not values, so two fields holding equal numbers are still told
// apart.
bool prescribed(int option, float DesignGeometry::*field) {
  const auto& four = option_spec(option).prescribed;
  return std::any_of(four.begin(), four.end(), [field](Param p) { return param_info(p).field == field; });
}

// For a length the result views the caller's length_unit, whose characters must outlive it.
std::string_view unit_label(Dimension dimension, std::string_view length_unit) {
  switch (dimension) {
    case Dimension::kLength:
      return length_unit;
    case Dimension::kAngle:
      return "deg";
    case Dimension::kNone:
      break;
  }
  return {};
}

}  // namespace ombrelta::cli

/*
 * Matches typed parameter names to the engine's parameter table, turns typed numbers into a float
 * and a double, and builds the help text of the valid parameter sets. Names, symbols and options
 * come from the geometry tables, so an entry changed there shows up here without an edit. Failures
 * are reported by an empty optional, with the reason in `why` for numbers.
 */
#include "engine/parameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "lexical/decimal.h"

namespace ombrelta::engine {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads b for the whole length of a. The casts
  // matter because toupper is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A typed number as the dialogue reads it, rounded once to float.
std::optional<float> read_number(std::string_view text, std::string& why) {
  // Set before parsing, so `why` holds text even after a success; read it only when nothing is
  // returned.
  why = "is not a number";
  const std::optional<Decimal> number = parse_decimal(text);
  if (!number) return std::nullopt;
  const float value = decimal_float(*number);
  if (std::isinf(value)) {
    why = "is too large for a 32-bit float";
    return std::nullopt;
  }
  return value;
}

// The four prescribed parameters of an option, by menu symbol: "F To Ds Te".
std::string option_symbols(int option) {
  std::string s;
  for (const Param p : option_spec(option).prescribed) {
    if (!s.empty()) s += ' ';
    s += param_info(p).symbol;
  }
  return s;
}

}  // namespace

std::optional<Param> find_param(std::string_view name) {
  const auto* p = std::find_if(kParams.begin(), kParams.end(), [name](const ParamInfo& info) {
    return same_name(name, info.symbol) || same_name(name, info.name);
  });
  if (p == kParams.end()) return std::nullopt;
  return p->param;
}

std::optional<TypedNumber> read_typed(std::string_view text, std::string& why, bool beyond_float) {
  if (beyond_float) {
    why = "is not a number";
    const std::optional<Decimal> number = parse_decimal(text);
    if (!number) return std::nullopt;
    const double exact = decimal_double(*number);
    if (std::isinf(exact)) {
      why = "is too large for a double";
      return std::nullopt;
    }
    // The float may be infinite here while the double is finite, as with 1e39.
    return TypedNumber{decimal_float(*number), exact};
  }
  const std::optional<float> value = read_number(text, why);
  if (!value) return std::nullopt;
  // The parse is repeated to round the decimal itself to double, since widening the float would
  // keep its rounding error. Dereferencing without a check relies on read_number having parsed the
  // same text.
  return TypedNumber{*value, decimal_double(*parse_decimal(text))};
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

}  // namespace ombrelta::engine

#include "engine/request_values.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "lexical/decimal.h"
#include "lexical/number_text.h"

namespace ombrelta::engine {

namespace {

// "Te 90°" or "F -1": a prescribed value as a message names it.
std::string named_value(Param p, double value) {
  const ParamInfo& info = param_info(p);
  // A float (the dialogue's value) as its shortest float decimal, a double as its own.
  const auto f = static_cast<float>(value);
  const std::string text = static_cast<double>(f) == value ? shortest_float(f) : shortest(value);
  return std::string(info.symbol) + " " + text + (info.angle ? "°" : "");
}

// The names of kLengthUnits, "km, m, dm, ...".
std::string unit_names() {
  std::string names;
  for (const LengthUnit& u : kLengthUnits) {
    if (!names.empty()) names += ", ";
    names += u.name;
  }
  return names;
}

// A unit's size in nanometres: a whole number for every unit of kLengthUnits (the mil, the
// smallest, is 25 400 nm), exact in a double and in 64 bits (the kilometre is 10^12 nm).
std::int64_t nanometres(double metres) { return std::llround(metres * 1e9); }

}  // namespace

std::string typed_unit_error(std::string_view argument, std::string_view typed_unit, std::string_view run_unit) {
  // Appended piece by piece: GCC 12 warns of a memcpy overlap (-Wrestrict) that a chain of + on
  // temporaries does not have.
  std::string s = "\"";
  s += argument;
  s += "\": a length typed in ";
  s += typed_unit;
  s += " is converted into the run's length unit, ";
  if (run_unit.empty()) {
    s += "and there is none: give --unit naming it (";
  } else {
    s += "and \"";
    s += run_unit;
    s += "\" is not a length unit it knows (";
  }
  s += unit_names();
  s += ')';
  return s;
}

std::optional<TypedLength> split_length_unit(std::string_view text) {
  for (const LengthUnit& u : kLengthUnits) {
    if (text.size() <= u.name.size() || !text.ends_with(u.name)) continue;
    const std::string_view digits = text.substr(0, text.size() - u.name.size());
    // A number ends in a digit or a period, never in a letter: one unit at most can leave one.
    if (parse_decimal(digits)) return TypedLength{digits, &u};
  }
  return std::nullopt;
}

// The size in `to` of `value` in `from`: value · a/b with a and b the units' sizes in nanometres
// over their greatest common divisor (an inch in millimetres is 127/5), so that a value of whole
// units that the result can hold exactly (1 in = 25.4 mm, 1 ft = 0.3048 m) is its nearest double,
// and any other within an ulp or two: a product and a quotient, each rounded once.
double convert_length(double value, const LengthUnit& from, double to_metres) {
  std::int64_t a = nanometres(from.metres);
  std::int64_t b = nanometres(to_metres);
  const std::int64_t g = std::gcd(a, b);
  a /= g;
  b /= g;
  return value * static_cast<double>(a) / static_cast<double>(b);
}

TypedNumber length_number(std::string_view text, std::string_view argument, bool beyond_float,
                          std::string_view run_unit) {
  const std::optional<TypedLength> typed = split_length_unit(text);
  if (!typed) return number(text, argument, beyond_float);
  const std::optional<double> to_metres = metres_per_unit(run_unit);
  if (!to_metres) throw ArgumentError{typed_unit_error(argument, typed->unit->name, run_unit), false};
  const double exact = convert_length(number(typed->number, argument, true).exact, *typed->unit, *to_metres);
  const auto shown = [&] { return "\"" + std::string(text) + "\" in \"" + std::string(argument) + "\""; };
  if (std::isinf(exact)) throw ArgumentError{shown() + " is too large for a double in " + std::string(run_unit)};
  const auto value = static_cast<float>(exact);
  if (!beyond_float && std::isinf(value)) {
    throw ArgumentError{shown() + " is too large for a 32-bit float in " + std::string(run_unit)};
  }
  return {value, exact};
}

std::optional<std::int64_t> decimal_integer(std::string_view text) {
  std::int64_t n = 0;
  const char* const end = text.data() + text.size();
  // from_chars reads decimal digits alone, with an optional '-': no '+', no blank, no 0x, and a
  // leading zero is just a zero (010 is ten).
  const auto [stop, ec] = std::from_chars(text.data(), end, n, 10);
  if (ec != std::errc{} || stop != end || text.empty()) return std::nullopt;
  return n;
}

std::optional<std::pair<std::string_view, std::string_view>> split_name(std::string_view argument) {
  const auto eq = argument.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{argument.substr(0, eq), argument.substr(eq + 1)};
}

Param named(std::string_view name, std::string_view argument) {
  if (const auto p = find_param(name)) return *p;
  throw ArgumentError{"unknown parameter \"" + std::string(name) + "\" in \"" + std::string(argument) +
                      "\": the parameters are Dm F To Ds Te Lm (or DM F THO DS THE DISTM)"};
}

TypedNumber number(std::string_view text, std::string_view argument, bool beyond_float) {
  std::string why;
  if (const auto v = read_typed(text, why, beyond_float)) return *v;
  throw ArgumentError{"\"" + std::string(text) + "\" in \"" + std::string(argument) + "\" " + why};
}

std::string whole(double count) {
  return count < 9e18 ? std::to_string(static_cast<std::int64_t>(count)) : shortest(count);
}

std::optional<std::string> outside_domain(Param p, double value) {
  const ParamInfo& info = param_info(p);
  if (!info.angle) {
    if (value > 0) return std::nullopt;
    return named_value(p, value) + " is not positive: a prescribed length must be above 0";
  }
  const double limit = p == Param::kTHE ? 90 : 180;
  if (value > 0 && value < limit) return std::nullopt;
  return named_value(p, value) + " does not lie strictly between 0° and " + shortest(limit) + "°";
}

GivenValue given_value(std::string_view argument, bool complete, std::string_view run_unit) {
  const auto parts = split_name(argument);
  if (!parts) throw ArgumentError{"\"" + std::string(argument) + "\" is not NAME=VALUE"};
  const Param param = named(parts->first, argument);
  const TypedNumber typed = param_info(param).angle ? number(parts->second, argument, complete)
                                                    : length_number(parts->second, argument, complete, run_unit);
  const GivenValue given{param, typed.value, typed.exact};
  if (const auto why = outside_domain(given.param, complete ? given.exact : static_cast<double>(given.value))) {
    throw ArgumentError{"\"" + std::string(argument) + "\": " + *why, false};
  }
  return given;
}

bool is_margin(std::string_view name) {
  return name.size() == 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
         std::toupper(static_cast<unsigned char>(name[1])) == 'L' && std::toupper(static_cast<unsigned char>(name[2])) == 'R';
}

}  // namespace ombrelta::engine

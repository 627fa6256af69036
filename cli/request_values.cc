/*
 * Turns one NAME=VALUE argument into a parameter and its number, or throws an ArgumentError
 * quoting the argument. given_value runs the steps in order: split at the sign, look up the name,
 * read the number, test its range. The first step that fails decides the message. Nothing here
 * keeps state between calls.
 */
#include "cli/request_values.h"

#include <cctype>
#include <cstdint>

#include "lexical/number_text.h"

namespace ombrelta::cli {

namespace {

// "Te 90°" or "F -1": a prescribed value as a message names it.
std::string named_value(Param p, double value) {
  const ParamInfo& info = param_info(p);
  // A float (the dialogue's value) as its shortest float decimal, a double as its own.
  const auto f = static_cast<float>(value);
  // A float widened to double survives the round trip, so 0.1f prints as 0.1 rather than
  // 0.10000000149011612.
  const std::string text = static_cast<double>(f) == value ? shortest_float(f) : shortest(value);
  return std::string(info.symbol) + " " + text + (info.angle ? "°" : "");
}

}  // namespace

std::optional<std::pair<std::string_view, std::string_view>> split_name(std::string_view argument) {
  const auto eq = argument.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  // Both halves are views into the argument's characters, which must outlive them. "F=1=2" gives
  // "F" and "1=2", leaving the number reader to judge the second sign.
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
  // The bound stays below 2^63, about 9.22e18, because converting a larger double to int64 is
  // undefined.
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

GivenValue given_value(std::string_view argument, bool complete) {
  const auto parts = split_name(argument);
  if (!parts) throw ArgumentError{"\"" + std::string(argument) + "\" is not NAME=VALUE"};
  const Param param = named(parts->first, argument);
  const TypedNumber typed = number(parts->second, argument, complete);
  const GivenValue given{param, typed.value, typed.exact};
  // The test uses the number the solver will get: 89.9999999 for Te rounds to 90 as a float and is
  // refused, but passes as a double.
  if (const auto why = outside_domain(given.param, complete ? given.exact : static_cast<double>(given.value))) {
    throw ArgumentError{"\"" + std::string(argument) + "\": " + *why, false};
  }
  return given;
}

bool is_margin(std::string_view name) {
  // The length is tested before any indexing, and the casts matter because toupper is undefined
  // for negative char values.
  return name.size() == 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
         std::toupper(static_cast<unsigned char>(name[1])) == 'L' && std::toupper(static_cast<unsigned char>(name[2])) == 'R';
}

}  // namespace ombrelta::cli

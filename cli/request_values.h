// The readers of the values on ombrelta-design's command line: a parameter's name, a typed
// number, a given value NAME=VALUE and whether a design may prescribe it. What is wrong is an
// ArgumentError that names the argument; request.cc turns it into the usage error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/parameters.h"
#include "cli/request.h"
#include "geometry/options.h"

namespace ombrelta::cli {

/// The error of one argument; with `sets`, the sets that fix a design follow.
struct ArgumentError {
  std::string what;
  bool sets = true;
};

/// "NAME=..." split at its first '='; nothing without one.
std::optional<std::pair<std::string_view, std::string_view>> split_name(std::string_view argument);

/// The parameter `name` stands for (find_param); "unknown parameter" for any other name.
Param named(std::string_view name, std::string_view argument);

/// `text`, part of `argument`, as a typed number (read_typed); "\"x\" in \"F=x\" is not a number".
TypedNumber number(std::string_view text, std::string_view argument, bool beyond_float = false);

/// A whole number of rows as digits, however large.
std::string whole(double count);

/// Nothing for a value a design may prescribe, else why not: a length must be positive, the feed's
/// half angle Te lie strictly between 0° and 90° (the subreflector in front of the feed), the
/// offset angle To strictly between 0° and 180° (the main reflector in front of F1). A value
/// that is not finite never gets here: the reader refuses it.
std::optional<std::string> outside_domain(Param p, double value);

/// A given value NAME=VALUE: read as a double for the complete solver (a value beyond the float
/// range too), as the dialogue reads it for its solver.
GivenValue given_value(std::string_view argument, bool complete);

/// Whether `name` is CLR, the clearance margin's name, in any case.
bool is_margin(std::string_view name);

}  // namespace ombrelta::cli

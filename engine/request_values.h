// The readers of the values on ombrelta-design's command line: a parameter's name, a typed
// number, a given value NAME=VALUE and whether a design may prescribe it. What is wrong is an
// ArgumentError that names the argument; request.cc turns it into the usage error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/parameters.h"
#include "engine/request.h"
#include "geometry/options.h"

namespace ombrelta::engine {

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

/// A length typed with a unit of its own, "20cm": the number and the unit (of kLengthUnits).
struct TypedLength {
  std::string_view number;
  const LengthUnit* unit;
};

/// `text` taken apart when it is a number followed at once by the name of a unit of kLengthUnits
/// (case included: "20cm", "1.5in", "3e-3m"); nothing for a bare number or anything else.
std::optional<TypedLength> split_length_unit(std::string_view text);

/// `value`, a length in `from`, in the unit of `to_metres` metres. Exact where the result is
/// (1 in is 25.4 mm, 1 ft 0.3048 m: the nearest doubles), else within an ulp or two.
double convert_length(double value, const LengthUnit& from, double to_metres);

/// A length: a typed number (as number() reads it) in the run's unit, or one with a unit of its
/// own (split_length_unit) converted into the run's unit `run_unit` (--unit), the float then the
/// converted double rounded to float. Refused, besides what number() refuses: a unit of its own
/// when the run has no length unit of kLengthUnits (typed_unit_error), and a converted value
/// beyond the largest double (or, without `beyond_float`, float).
TypedNumber length_number(std::string_view text, std::string_view argument, bool beyond_float,
                          std::string_view run_unit);

/// Why `argument`, a length typed in `typed_unit`, cannot be taken in the run's unit `run_unit`
/// (empty: none given, or one not of kLengthUnits).
std::string typed_unit_error(std::string_view argument, std::string_view typed_unit, std::string_view run_unit);

/// A whole number in decimal digits (std::from_chars): "12", "010" (ten), "-3"; nothing for
/// anything else ("", "+1", "0x10", "1e3", " 1", a value beyond 64 bits).
std::optional<std::int64_t> decimal_integer(std::string_view text);

/// A whole number of rows as digits, however large.
std::string whole(double count);

/// Nothing for a value a design may prescribe, else why not: a length must be positive, the feed's
/// half angle Te lie strictly between 0° and 90° (the subreflector in front of the feed), the
/// offset angle To strictly between 0° and 180° (the main reflector in front of F1). A value
/// that is not finite never gets here: the reader refuses it.
std::optional<std::string> outside_domain(Param p, double value);

/// A given value NAME=VALUE: read as a double for the complete solver (a value beyond the float
/// range too), as the dialogue reads it for its solver; a length may carry a unit of its own,
/// converted into `run_unit` (length_number).
GivenValue given_value(std::string_view argument, bool complete, std::string_view run_unit);

/// Whether `name` is CLR, the clearance margin's name, in any case.
bool is_margin(std::string_view name);

}  // namespace ombrelta::engine

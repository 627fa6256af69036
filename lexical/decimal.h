// Numbers as a person types them, read the same way by both front ends and independent of the
// locale: an optional sign, digits with at most one period, and an optional exponent introduced
// by E, D or Q (either case), itself optionally signed: "1", "+1.5", "-.5", "2.", "1e-3", "1d0",
// "1Q+2". Nothing else is a number: no blanks, no "inf" or "nan", no hexadecimal, no comma.
//
// The value is the exact decimal rounded once, straight to the nearest float or double (ties to
// even), as the C library's strtof/strtod round it in the C locale: a value beyond the largest
// finite one becomes an infinity of its sign, one below the smallest a zero of its sign.
#pragma once

#include <optional>
#include <string_view>

namespace ombrelta {

/// A number taken apart; the views point into the text read.
struct Decimal {
  bool negative = false;
  std::string_view mantissa;  // digits with at most one period, at least one digit
  bool has_period = false;
  std::string_view exponent;  // optionally signed digits; empty when there is no exponent letter
  bool has_exponent = false;
};

/// The parts of `token` when the whole of it is a number, else nothing.
std::optional<Decimal> parse_decimal(std::string_view token);

/// The value, rounded once to the nearest float; ±infinity beyond the largest float, ±0 below
/// the smallest.
float decimal_float(const Decimal& d);

/// The value, rounded once to the nearest double; ±infinity and ±0 likewise.
double decimal_double(const Decimal& d);

}  // namespace ombrelta

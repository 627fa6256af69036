#include "lexical/number_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace ombrelta {

namespace {

// Room for any double in any of the three notations used here: 17 significant digits, a sign, a
// point, an exponent, and up to 308 integer digits or the asked decimals in fixed notation.
using Buffer = std::array<char, 400>;

std::string non_finite(double v) {
  if (std::isnan(v)) return "nan";
  return v < 0 ? "-inf" : "inf";
}

}  // namespace

std::string significant(double v, int digits) {
  if (!std::isfinite(v)) return non_finite(v);
  Buffer text{};
  const auto r = std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::general, digits);
  return std::string(text.data(), r.ptr);
}

std::string shortest(double v) {
  if (!std::isfinite(v)) return non_finite(v);
  Buffer text{};
  const auto r = std::to_chars(text.data(), text.data() + text.size(), v);
  return std::string(text.data(), r.ptr);
}

std::string shortest_float(float v) {
  if (!std::isfinite(v)) return non_finite(static_cast<double>(v));
  Buffer text{};
  const auto r = std::to_chars(text.data(), text.data() + text.size(), v);
  return std::string(text.data(), r.ptr);
}

std::string fixed_decimals(double v, int decimals) {
  if (!std::isfinite(v)) return non_finite(v);
  Buffer text{};
  const auto r = std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc{}) return significant(v, 17);
  return std::string(text.data(), r.ptr);
}

}  // namespace ombrelta

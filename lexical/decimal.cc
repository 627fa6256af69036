#include "lexical/decimal.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace ombrelta {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q'; }

// Whether a number that std::from_chars finds out of range lies beyond the largest value rather
// than below the smallest. Its decimal magnitude decides: with p digits before the period, the
// first non-zero digit at k (digits counted from 0, the period left out) and the exponent e, the
// value is 0.d_k… × 10^(p − k + e). Out of range, that magnitude is at least 10^38 (float) or
// 10^308 (double) above, or at most 10^-45 or 10^-323 below: its sign alone tells the two apart.
bool beyond_largest(const Decimal& d) {
  std::int64_t before_period = 0;
  std::int64_t first_nonzero = -1;
  std::int64_t index = 0;
  bool period = false;
  for (const char c : d.mantissa) {
    if (c == '.') {
      period = true;
      continue;
    }
    if (!period) ++before_period;
    if (first_nonzero < 0 && c != '0') first_nonzero = index;
    ++index;
  }
  if (first_nonzero < 0) return false;  // zero is never out of range
  // The exponent, saturated far beyond any magnitude a float or double can take.
  constexpr std::int64_t kSaturation = 1'000'000'000;
  std::int64_t exponent = 0;
  bool negative_exponent = false;
  for (const char c : d.exponent) {
    if (c == '-') negative_exponent = true;
    if (is_digit(c) && exponent < kSaturation) exponent = exponent * 10 + (c - '0');
  }
  if (negative_exponent) exponent = -exponent;
  return before_period - first_nonzero + exponent > 0;
}

template <typename Number>
Number decimal_value(const Decimal& d) {
  // The form std::from_chars reads: the sign only if negative, E for every exponent letter.
  std::string text;
  text.reserve(d.mantissa.size() + d.exponent.size() + 2);
  if (d.negative) text += '-';
  text += d.mantissa;
  if (d.has_exponent) {
    text += 'e';
    text += d.exponent;
  }
  Number value{};
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone at either end of the range; the rounding that C's
    // strtof and strtod do gives an infinity above and a zero below, each with the number's sign.
    const Number magnitude = beyond_largest(d) ? std::numeric_limits<Number>::infinity() : Number{0};
    return d.negative ? -magnitude : magnitude;
  }
  return value;
}

}  // namespace

std::optional<Decimal> parse_decimal(std::string_view token) {
  Decimal d;
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    d.negative = token[i] == '-';
    ++i;
  }
  const std::size_t mantissa_start = i;
  std::size_t digits = 0;
  for (; i < token.size(); ++i) {
    if (is_digit(token[i])) {
      ++digits;
    } else if (token[i] == '.' && !d.has_period) {
      d.has_period = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  d.mantissa = token.substr(mantissa_start, i - mantissa_start);
  if (i == token.size()) return d;

  if (!is_exponent_letter(token[i])) return std::nullopt;
  d.has_exponent = true;
  d.exponent = token.substr(i + 1);
  std::size_t j = 0;
  if (j < d.exponent.size() && (d.exponent[j] == '+' || d.exponent[j] == '-')) ++j;
  if (j == d.exponent.size()) return std::nullopt;
  for (; j < d.exponent.size(); ++j) {
    if (!is_digit(d.exponent[j])) return std::nullopt;
  }
  return d;
}

float decimal_float(const Decimal& d) { return decimal_value<float>(d); }

double decimal_double(const Decimal& d) { return decimal_value<double>(d); }

}  // namespace ombrelta

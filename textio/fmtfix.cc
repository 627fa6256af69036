#include "textio/fmtfix.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace ombrelta {

namespace {

void append_overflow(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

// NaN and the infinities: one blank, the word, then blanks up to the width.
void append_special(std::string& out, float value, int w) {
  std::string_view text = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  const auto width = static_cast<std::size_t>(w);
  if (width < text.size() + 1) {
    append_overflow(out, w);
    return;
  }
  out += ' ';
  out += text;
  out.append(width - text.size() - 1, ' ');
}

// 10^k for k = 0 to 22, each held exactly by a double (10^k = 5^k·2^k, and 5^22 < 2^53), and as
// a 64-bit integer up to 10^19.
constexpr auto kPowersOfTen = [] {
  std::array<double, 23> p{};
  double x = 1;
  for (double& e : p) {
    e = x;
    x *= 10;
  }
  return p;
}();
constexpr auto kIntegerPowersOfTen = [] {
  std::array<std::uint64_t, 20> p{};
  std::uint64_t x = 1;
  for (std::uint64_t& e : p) {
    e = x;
    x *= 10;
  }
  return p;
}();

// The body's digits, as both ways of finding them leave them in a buffer: the integer part (a
// lone 0 below 1), the period, then exactly d fraction digits.
enum class Digits {
  kWritten,   // the body is in the buffer
  kTooWide,   // the body cannot fit the field, whatever its sign
  kNotExact,  // this way does not apply; take the other
};

// The body from |value|·10^d as an integer.
//
// A finite float is m·2^e with an integer m < 2^24, and 10^d = 5^d·2^d with 5^d < 2^28 for
// d <= 12 (5^12 = 244140625), so 10^d is a double exactly and the product's significand m·5^d
// stays below 2^52: the double product is the exact value of the scaled float, not rounded at all
// (its exponent, from 2^-149 up to 2^128·10^12, stays well inside double's range). std::nearbyint
// in the default rounding mode rounds that exact value to the nearest integer, ties to even: the
// field's rounding, made on the float's exact value, as the library makes it. The integer's
// digits are then the body's digits, the period set before the last d of them.
Digits scaled_integer_digits(float magnitude, int w, int d, char* first, char* last, char*& end) {
  if (d < 0 || d > kScaledIntegerDecimals) return Digits::kNotExact;
  const double scaled = static_cast<double>(magnitude) * kPowersOfTen[static_cast<std::size_t>(d)];
  // From 10^(w-1) up the integer has w digits or more, and the body with its period is wider than
  // the field. The comparison is exact, as both sides are; a value just below that rounds up to
  // 10^(w-1) is found too wide by the field's own rule below.
  if (w >= 1 && w <= static_cast<int>(kPowersOfTen.size()) &&
      scaled >= kPowersOfTen[static_cast<std::size_t>(w - 1)]) {
    return Digits::kTooWide;
  }
  if (!(scaled < 0x1p64)) return Digits::kNotExact;  // the integer would not fit 64 bits
  const auto n = static_cast<std::uint64_t>(std::nearbyint(scaled));

  // The integer part, a lone 0 below 1, then the fraction with its leading zeros: 10^d plus the
  // fraction has d + 1 digits, a 1 and the fraction's d, and the period takes the place of the 1.
  const std::uint64_t unit = kIntegerPowersOfTen[static_cast<std::size_t>(d)];
  const auto whole = std::to_chars(first, last, n / unit);
  const auto fraction = std::to_chars(whole.ptr, last, unit + n % unit);
  if (fraction.ec != std::errc{}) return Digits::kNotExact;  // never, with room for 41 digits
  *whole.ptr = '.';
  end = fraction.ptr;
  return Digits::kWritten;
}

// The body from the standard library's fixed-precision conversion of the float, which works on
// its exact value and rounds ties to even.
Digits library_digits(float magnitude, int d, char* first, char* last, char*& end) {
  const auto to = std::to_chars(first, last, magnitude, std::chars_format::fixed, d);
  if (to.ec != std::errc{}) return Digits::kTooWide;
  end = to.ptr;
  if (d == 0) *end++ = '.';  // an Fw.0 field still ends in its period
  return Digits::kWritten;
}

}  // namespace

void append_fmtfix(std::string& out, float value, int w, int d, FixedDigits digits) {
  if (!std::isfinite(value)) {
    append_special(out, value, w);
    return;
  }

  // 1. The exact decimal expansion of the float's magnitude, rounded to d places with ties to
  //    even: from the scaled integer where that is exact, else from the library. The largest
  //    float has 39 integer digits; the buffer holds that plus any d we use, and one more place
  //    for the period of an Fw.0 field.
  std::array<char, 129> buffer;  // written before it is read
  char* end = nullptr;
  const float magnitude = std::fabs(value);
  Digits found = Digits::kNotExact;
  if (digits == FixedDigits::kScaledInteger) {
    found = scaled_integer_digits(magnitude, w, d, buffer.data(), buffer.data() + buffer.size(), end);
  }
  if (found == Digits::kNotExact) {
    found = library_digits(magnitude, d, buffer.data(), buffer.data() + buffer.size() - 1, end);
  }
  if (found == Digits::kTooWide) {
    append_overflow(out, w);
    return;
  }
  std::string_view body(buffer.data(), static_cast<std::size_t>(end - buffer.data()));

  // 2. A result that rounds to zero is written as a positive zero, whatever the sign of the value.
  const bool zero = std::all_of(body.begin(), body.end(), [](char c) { return c == '0' || c == '.'; });
  const bool negative = std::signbit(value) && !zero;

  // 3. Below 1 the integer part has no digits at all; its zero comes back only if there is room.
  const bool below_one = body.front() == '0';
  if (below_one) body.remove_prefix(1);

  const std::size_t required = body.size() + (negative ? 1 : 0);
  const auto width = static_cast<std::size_t>(w);
  if (required > width) {
    append_overflow(out, w);
    return;
  }
  // 4. The field starts as w blanks; the body goes to its right end, the zero and the sign before it.
  const bool leading_zero = below_one && required < width;
  const std::size_t at = out.size();
  out.append(width, ' ');
  char* first = std::copy_backward(body.begin(), body.end(), out.data() + at + width);
  if (leading_zero) *--first = '0';
  if (negative) *--first = '-';
}

std::string fmtfix(float value, int w, int d, FixedDigits digits) {
  std::string out;
  append_fmtfix(out, value, w, d, digits);
  return out;
}

}  // namespace ombrelta

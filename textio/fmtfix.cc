#include "textio/fmtfix.h"

#include <array>
#include <charconv>
#include <cmath>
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

}  // namespace

void append_fmtfix(std::string& out, float value, int w, int d) {
  if (!std::isfinite(value)) {
    append_special(out, value, w);
    return;
  }

  // 1. The exact decimal expansion of the float's magnitude, rounded to d places with ties to
  //    even. The largest float has 39 integer digits; the buffer holds that plus any d we use.
  std::array<char, 128> digits{};
  const auto to = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value),
                                std::chars_format::fixed, d);
  if (to.ec != std::errc{}) {
    append_overflow(out, w);
    return;
  }
  char* end = to.ptr;
  if (d == 0) *end++ = '.';  // an Fw.0 field still ends in its period
  std::string_view body(digits.data(), static_cast<std::size_t>(end - digits.data()));

  // 2. A result that rounds to zero is written as a positive zero, whatever the sign of the value.
  const bool zero = body.find_first_not_of("0.") == std::string_view::npos;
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
  const bool leading_zero = below_one && required < width;
  out.append(width - required - (leading_zero ? 1 : 0), ' ');
  if (negative) out += '-';
  if (leading_zero) out += '0';
  out += body;
}

std::string fmtfix(float value, int w, int d) {
  std::string out;
  append_fmtfix(out, value, w, d);
  return out;
}

}  // namespace ombrelta

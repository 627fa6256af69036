#include "textio/freeform.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "lexical/decimal.h"
#include "textio/input.h"
#include "textio/run_error.h"

namespace ombrelta {

namespace {

[[noreturn]] void end_of_file() { throw RunError(kEndOfFile, kStandardInput); }
[[noreturn]] void syntax_error() {
  throw RunError(kSyntaxError, kStandardInput);
}
[[noreturn]] void conversion_error() {
  throw RunError(kConversionError, kStandardInput);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_truth_letter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }

std::int32_t to_integer(std::string_view token) {
  if (is_truth_letter(token.front()) || (token.size() > 1 && token.front() == '.' && is_truth_letter(token[1]))) {
    const char letter = token.front() == '.' ? token[1] : token.front();
    return (letter == 'T' || letter == 't') ? -1 : 0;
  }
  const std::optional<Decimal> parsed = parse_decimal(token);
  if (!parsed) syntax_error();
  const Decimal& number = *parsed;

  if (!number.has_period && !number.has_exponent) {
    // A whole number: its exact value, which must fit 32 bits.
    std::int64_t value = 0;
    const auto* first = number.mantissa.data();
    const auto* last = first + number.mantissa.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{} || ptr != last) conversion_error();
    if (number.negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
      conversion_error();
    }
    return static_cast<std::int32_t>(value);
  }

  // A real token for an integer: truncated toward zero from its double value, keeping the low
  // 32 bits of the 64-bit truncation, and 0 when even that range is exceeded.
  const double value = std::trunc(decimal_double(number));
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!(value > -kLimit && value < kLimit)) return 0;
  const auto truncated = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(truncated)));
}

float to_real(std::string_view token) {
  const std::optional<Decimal> number = parse_decimal(token);
  if (!number) syntax_error();  // truth values included: no real is T or F
  // One rounding, straight from the exact decimal value to the nearest float (ties to even); a
  // value that rounds beyond the largest float is an infinity, and underflow gives the nearest
  // float down to zero, which is the result we want.
  const float value = decimal_float(*number);
  if (std::isinf(value)) conversion_error();
  return value;
}

void assign(const FreeItem& item, std::string_view token) {
  if (const auto* integer = std::get_if<std::int32_t*>(&item)) {
    **integer = to_integer(token);
  } else {
    *std::get<float*>(item) = to_real(token);
  }
}

}  // namespace

std::size_t rdfree(Input& input, std::span<const FreeItem> items) {
  std::size_t assigned = 0;
  std::string line;
  if (!input.read_line(line)) end_of_file();

  std::size_t item = 0;
  std::size_t pos = 0;
  // Whether a value came last with no comma since: a comma then only separates. A comma at the
  // start of the read, or after another comma, stands for a null value instead.
  bool after_value = false;

  while (item < items.size()) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    if (pos == line.size()) {
      if (!input.read_line(line)) end_of_file();
      pos = 0;
      continue;
    }
    const char c = line[pos];
    if (c == ',') {
      ++pos;
      if (after_value) {
        after_value = false;
      } else {
        ++item;  // null value: the item keeps what it held
      }
      continue;
    }
    if (c == '/') return assigned;  // the rest of the items keep their values

    std::size_t end = pos;
    while (end < line.size() && !ends_token(line[end])) ++end;
    std::string_view token(line.data() + pos, end - pos);
    pos = end;
    after_value = true;

    // A repeat factor r*: digits and a star at the front of the token.
    std::size_t star = 0;
    while (star < token.size() && is_digit(token[star])) ++star;
    if (star > 0 && star < token.size() && token[star] == '*') {
      std::uint64_t count = 0;
      const auto [ptr, ec] = std::from_chars(token.data(), token.data() + star, count);
      if (ec == std::errc::result_out_of_range) count = std::numeric_limits<std::uint64_t>::max();
      if (count == 0) syntax_error();
      const std::string_view value = token.substr(star + 1);
      for (std::uint64_t k = 0; k < count && item < items.size(); ++k, ++item) {
        if (!value.empty()) {
          assign(items[item], value);
          ++assigned;
        }
      }
      continue;
    }

    assign(items[item], token);
    ++item;
    ++assigned;
  }
  return assigned;
}

std::vector<std::string> rdtext(Input& input, std::span<const std::size_t> widths) {
  std::string line;
  if (!input.read_line(line)) end_of_file();
  std::vector<std::string> fields;
  fields.reserve(widths.size());
  std::size_t pos = 0;
  for (const std::size_t width : widths) {
    std::string field = pos < line.size() ? line.substr(pos, width) : std::string();
    field.resize(width, ' ');
    fields.push_back(std::move(field));
    pos += width;
  }
  return fields;
}

}  // namespace ombrelta

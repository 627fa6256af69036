/*
 * Turns single values into the text pieces that JSON and CSV output is assembled from. The number
 * writers share one template that formats through a stack buffer, and the JSON variants put a
 * finiteness test in front of it because JSON has no nan or inf. Strings take a quick copy when
 * nothing in them needs escaping. No state is kept between calls.
 */
#include "engine/json_csv.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ombrelta::engine {

namespace {

// The shortest decimal that reads back to the same float or double.
template <typename Number>
void append_shortest(std::string& out, Number v) {
  // The longest shortest form of a double, such as -2.2250738585072014e-308, has 24 characters, so
  // 32 hold any value.
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  // to_chars writes no terminating null, so the end pointer sets the length; on an error the range
  // is empty.
  out.append(text, ec == std::errc{} ? end : text);
}

template <typename Number>
void append_number_or_null(std::string& out, Number v) {
  if (std::isfinite(v)) {
    append_shortest(out, v);
  } else {
    out += "null";
  }
}

}  // namespace

void append_float(std::string& out, float v) { append_shortest(out, v); }

void append_json_number(std::string& out, float v) { append_number_or_null(out, v); }
void append_json_number(std::string& out, double v) { append_number_or_null(out, v); }

void append_json_string(std::string& out, std::string_view s) {
  const bool plain = std::ranges::all_of(s, [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  });
  if (plain) {
    out += '"';
    out += s;
    out += '"';
    return;
  }
  // Indent -1 keeps the text on one line, and the replace handler keeps invalid UTF-8 from
  // throwing.
  out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_string(std::string_view s) {
  std::string out;
  append_json_string(out, s);
  return out;
}

std::string csv_field(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string q;
  q.reserve(s.size() + 8);
  q += '"';
  // Each stretch up to a quote and the quote itself, the quote doubled.
  for (std::size_t at = 0; at < s.size();) {
    // For a"b the first pass copies a" and adds a quote, the second copies b, which gives "a""b"
    // with the outer quotes.
    const std::size_t quote = s.find('"', at);
    const std::size_t end = quote == std::string_view::npos ? s.size() : quote + 1;
    q.append(s, at, end - at);
    if (quote != std::string_view::npos) q += '"';
    at = end;
  }
  q += '"';
  return q;
}

}  // namespace ombrelta::engine

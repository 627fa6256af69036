// The primitives of the machine-readable outputs: numbers as the shortest decimal that reads back
// to the same value (std::to_chars, independent of the locale), JSON strings and CSV fields.
#pragma once

#include <string>
#include <string_view>

namespace ombrelta::engine {

/// Appends the shortest decimal that reads back to the same float: "1.5144424", "1e-07", and
/// "nan", "inf" or "-inf" for a value that is not finite.
void append_float(std::string& out, float v);

/// Appends a JSON number, the shortest decimal that reads back to the same float or double, or
/// null for a value that is not finite.
void append_json_number(std::string& out, float v);
void append_json_number(std::string& out, double v);

/// Appends a string as a JSON string, quotes and escapes included; bytes that are not UTF-8
/// become U+FFFD. The program's own texts need no escape and are copied as they are.
void append_json_string(std::string& out, std::string_view s);

/// A string as a JSON string: append_json_string's text.
std::string json_string(std::string_view s);

/// A CSV field (RFC 4180): quoted when it holds a comma, a quote or a line break.
std::string csv_field(std::string_view s);

}  // namespace ombrelta::engine

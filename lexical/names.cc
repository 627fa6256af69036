/*
 * Cuts an overlong name first and escapes what is left, so both limits count raw bytes and no
 * escape is ever split.
 */
#include "lexical/names.h"

namespace ombrelta {

namespace {

void append_escaped(std::string& shown, std::string_view name) {
  constexpr char kHex[] = "0123456789abcdef";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Compared as unsigned, so UTF-8 bytes from 0x80 up pass unchanged even where char is signed.
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      shown += "\\x";
      // High nibble first: byte 0x1B gives \x1b.
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    }
  }
}

// A UTF-8 continuation byte, 10xxxxxx: a cut before it would split a character.
bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string shown_file_name(std::string_view name) {
  std::string shown;
  if (name.size() <= kNameShownWhole) {
    shown.reserve(name.size());
    append_escaped(shown, name);
    return shown;
  }
  // Within bounds, as the name exceeds 4096 bytes here. A three-byte character at 255 to 257 moves
  // the cut back to 255.
  std::size_t start = kNameShownStart;
  while (start > 0 && continues(name[start])) --start;
  append_escaped(shown, name.substr(0, start));
  shown += "... (";
  shown += std::to_string(name.size());
  shown += " bytes)";
  return shown;
}

}  // namespace ombrelta

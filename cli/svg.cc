/*
 * Builds an SVG document as text. A Document gathers its body in one string while a stack holds
 * the names of the elements still open; finish closes those and only then writes the header, which
 * needs the size. Attribute values and text pass through append_escaped, whereas tag and attribute
 * names are written as given and must already be valid XML names. The free functions format
 * numbers, point lists and wrapped lines for the callers.
 */
#include "cli/svg.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace ombrelta::cli::svg {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Whether XML 1.0 allows the character (its Char production).
bool xml_char(std::uint32_t c) {
  // Other control characters are not allowed in XML 1.0 even as character references, so escaping
  // could not save them.
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The length of the well-formed UTF-8 sequence at the start of `s` and its character, or 0 when
// it is not one (a stray continuation byte, a cut sequence, an overlong form, a surrogate).
std::size_t utf8_sequence(std::string_view s, std::uint32_t& c) {
  // `s` must not be empty. `c` may hold a partial value when 0 is returned.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t n = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  // 0xC0 and 0xC1 are left out, as they could only begin an overlong form. The lead keeps its low
  // bits and each further byte adds six: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    c = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    c = lead & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    c = (c << 6) | (byte(i) & 0x3Fu);
  }
  // The smallest character that needs n bytes, indexed by n: E0 80 80 decodes to 0, below 0x800,
  // and is refused as overlong.
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

// At most two decimals, without trailing zeros: 12.50 becomes "12.5", 100.00 becomes "100", and
// -0.001, rounded to "-0.00", becomes "0". The point stops the stripping, so zeros of the whole
// part stay. to_chars ignores the locale, so the separator is a point everywhere.
std::string num(double v) {
  assert(std::isfinite(v));
  if (!std::isfinite(v)) return "0";
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
  // A number too long for the buffer is written as 0.
  if (ec != std::errc{}) return "0";
  std::string s(text, end);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string significant(double v, int digits) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%.*g", digits, v);
  // snprintf returns the length the whole text would have had, so it is cut to what the buffer
  // holds; an error gives an empty string.
  return std::string(text, n > 0 ? std::min(static_cast<std::size_t>(n), sizeof text - 1) : 0);
}

std::string fixed(double v, int decimals) {
  // The largest double has 309 digits before the point, which leaves room for a sign, the point
  // and 88 decimals.
  char text[400];
  const int n = std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return std::string(text, n > 0 ? std::min(static_cast<std::size_t>(n), sizeof text - 1) : 0);
}

double text_width(std::string_view text, double size) {
  // Characters, not bytes: every byte but a UTF-8 continuation byte starts one.
  const auto characters =
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; });
  // An estimate that takes each character as 0.64 of the font size, with no font measured: 10
  // characters at size 12 count as 76.8.
  return static_cast<double>(characters) * 0.64 * size;
}

// Lines of at most `width` pixels, broken at blanks.
std::vector<std::string> wrap(std::string_view s, double width, double size) {
  std::vector<std::string> lines;
  std::string current;
  while (!s.empty()) {
    const std::size_t blank = s.find(' ');
    const std::string_view word = s.substr(0, blank);
    s = blank == std::string_view::npos ? std::string_view{} : s.substr(blank + 1);
    const std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
    // A word is never split: one wider than `width` that begins the text gets a line of its own,
    // which may then be too wide.
    if (!current.empty() && text_width(candidate, size) > width) {
      lines.push_back(current);
      // Continuation lines are indented by four blanks, which count towards their width when the
      // next word is tried.
      current = "    " + std::string(word);
    } else {
      current = candidate;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

std::string points(const std::vector<std::pair<double, double>>& pts) {
  std::string s;
  s.reserve(pts.size() * 14);
  for (const auto& [x, y] : pts) {
    if (!s.empty()) s += ' ';
    s += num(x);
    s += ',';
    s += num(y);
  }
  return s;
}

// The quotes are escaped too, so the result fits both an attribute value and element text.
void append_escaped(std::string& out, std::string_view text) {
  while (!text.empty()) {
    std::uint32_t c = 0;
    const std::size_t n = utf8_sequence(text, c);
    if (n == 0 || !xml_char(c)) {
      out += kReplacement;
      // A malformed sequence is skipped one byte at a time, so that reading resumes at the next
      // valid character: the cut sequence E2 82 gives two replacements. A well-formed character
      // that XML forbids gives one.
      text.remove_prefix(n == 0 ? 1 : n);
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.append(text.substr(0, n));
        break;
    }
    text.remove_prefix(n);
  }
}

Document::Document(std::string_view title) : title_(title) {}

// Leaves the tag without its end, so that each caller can finish it as an opening, an empty or a
// text element.
void Document::start_tag(std::string_view tag, Attributes attributes) {
  out_ += '<';
  out_ += tag;
  for (const Attribute& a : attributes) {
    out_ += ' ';
    out_ += a.name;
    out_ += "=\"";
    append_escaped(out_, a.value);
    out_ += '"';
  }
}

void Document::open(std::string_view tag, Attributes attributes) {
  start_tag(tag, attributes);
  out_ += ">\n";
  open_.emplace_back(tag);
}

void Document::close() {
  // Calls must pair with open, innermost first, since the name written is the last one opened.
  assert(!open_.empty());
  out_ += "</" + open_.back() + ">\n";
  open_.pop_back();
}

void Document::element(std::string_view tag, Attributes attributes) {
  start_tag(tag, attributes);
  out_ += "/>\n";
}

void Document::text(Attributes attributes, std::string_view content) {
  start_tag("text", attributes);
  // No line break here, unlike in open: it would become part of the text's content.
  out_ += '>';
  append_escaped(out_, content);
  out_ += "</text>\n";
}

void Document::comment(std::string_view text) {
  std::string escaped;
  append_escaped(escaped, text);
  out_ += "<!-- ";
  for (const char c : escaped) {
    // Looks at what was written last, so a run of hyphens is parted throughout: "a---b" becomes
    // "a- - -b".
    if (c == '-' && out_.back() == '-') out_ += ' ';  // no "--" inside a comment
    out_ += c;
  }
  out_ += " -->\n";  // the blank keeps a last '-' of the text from making "--->"
}

std::string Document::finish(double width, double height) {
  while (!open_.empty()) close();
  std::string doc = R"(<?xml version="1.0" encoding="UTF-8"?>)" "\n";
  // The viewBox repeats the width and height, so one user unit is one pixel.
  doc += R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width=")" + num(width) + R"(" height=")" +
         num(height) + R"(" viewBox="0 0 )" + num(width) + " " + num(height) + "\">\n<title>";
  append_escaped(doc, title_);
  doc += "</title>\n";
  doc += out_;
  doc += "</svg>\n";
  // The body is emptied but the title kept, so a later finish returns only what was added since.
  out_.clear();
  return doc;
}

}  // namespace ombrelta::cli::svg

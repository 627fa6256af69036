/*
 * Builds an SVG picture as one string. The shape functions at the end turn pixel points and styles
 * into attribute lists and hand them to a Document, which appends the tags to its body, out_,
 * while open_ holds the names of elements still to be closed. Attribute values and text pass
 * through append_escaped, and coordinates through Document::number, which also counts those that
 * are not finite. Elements appear in call order, so later shapes paint over earlier ones, and
 * finish comes last, since it wraps the body in the header and title and empties it. The remaining
 * functions estimate text widths and derive font sizes, line breaks and round lengths.
 */
#include "drawing/svg.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "lexical/number_text.h"

namespace ombrelta::drawing::svg {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Whether XML 1.0 allows the character (its Char production).
bool xml_char(std::uint32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The length of the well-formed UTF-8 sequence at the start of `s` and its character, or 0 when
// it is not one (a stray continuation byte, a cut sequence, an overlong form, a surrogate).
std::size_t utf8_sequence(std::string_view s, std::uint32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  // Needs a non-empty view, as the first byte is read before any size check.
  const std::uint8_t lead = byte(0);
  std::size_t n = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of characters below
  // 0x80; leads above 0xF4 would pass 0x10FFFF.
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
  // Indexed by sequence length. The bytes E0 80 80 pass the lead and continuation checks but
  // decode to 0, below the 0x800 that three bytes must reach, so they are refused here.
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string num(double v) {
  assert(std::isfinite(v));
  if (!std::isfinite(v)) return "0";
  // The decimal point stops the stripping of zeros: 100.00 becomes "100." and then "100", not "1".
  std::string s = fixed_decimals(v, 2);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // A small negative such as -0.001 rounds to "-0.00" and is stripped to "-0".
  if (s == "-0") s = "0";
  return s;
}

// An estimate from three width classes in ems, without font metrics. Characters outside ASCII,
// digits, blanks and punctuation count like ordinary small letters.
double text_width(std::string_view text, double size, bool bold) {
  // Characters, not bytes: every byte but a UTF-8 continuation byte starts one.
  double ems = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0u) == 0x80u) continue;
    if (c == 'm' || c == 'w' || c == 'M' || c == 'W') {
      ems += kWidestWidth;
    } else if (c >= 'A' && c <= 'Z') {
      ems += kCapitalWidth;
    } else {
      ems += kCharacterWidth;
    }
  }
  return ems * size * (bold ? kBoldWidening : 1.0);
}

// Width grows in proportion to size, so scaling by width / wanted makes the text just fit. With
// size 10, wanted 130 and width 100, the result is 7.69 (from 7.692…); rounding up instead could
// overrun the width.
double fitted_size(std::string_view text, double size, double width, bool bold) {
  const double wanted = text_width(text, size, bold);
  // Two decimals, rounded down, as the document writes it.
  return wanted > width ? std::floor(100 * size * width / wanted) / 100 : size;
}

// The largest 1, 2 or 5 times a power of ten that does not exceed the limit, which must be
// positive. For 37 the decade is 10 and m is 3.7, giving 20; for 0.07 they are 0.01 and 7, giving
// 0.05.
double round_length(double limit) {
  const double decade = std::pow(10.0, std::floor(std::log10(limit)));
  const double m = limit / decade;  // from 1 to 10
  return (m >= 5 ? 5.0 : m >= 2 ? 2.0 : 1.0) * decade;
}

// Lines of at most `width` pixels, broken at blanks.
std::vector<std::string> wrap(std::string_view s, double width, double size, bool bold) {
  std::vector<std::string> lines;
  std::string current;
  while (!s.empty()) {
    const std::size_t blank = s.find(' ');
    const std::string_view word = s.substr(0, blank);
    s = blank == std::string_view::npos ? std::string_view{} : s.substr(blank + 1);
    const std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
    // A break needs something on the current line, so a word wider than the limit stays whole and
    // overruns it.
    if (!current.empty() && text_width(candidate, size, bold) > width) {
      lines.push_back(current);
      // Continuation lines are indented by four blanks, which count towards their width from here
      // on.
      current = "    " + std::string(word);
    } else {
      current = candidate;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}


void append_escaped(std::string& out, std::string_view text) {
  while (!text.empty()) {
    std::uint32_t c = 0;
    const std::size_t n = utf8_sequence(text, c);
    // A malformed sequence costs one byte, so reading resumes at the very next one: a cut E2 82
    // before an "A" gives two replacements and keeps the "A". A well-formed character that XML
    // forbids is skipped whole and gives one.
    if (n == 0 || !xml_char(c)) {
      out += kReplacement;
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

// Leaves the tag unfinished; the caller adds ">" or "/>".
void Document::start_tag(std::string_view tag, Attributes attributes) {
  out_ += '<';
  out_ += tag;
  for (const Attribute& a : attributes) {
    // An empty value means the attribute is absent. The shape functions rely on this for optional
    // ids, dashes, opacities and outlines.
    if (a.value.empty()) continue;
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

// Closes the innermost open element and must not be called when none is open.
void Document::close() {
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
  // No line break here, unlike in open: it would become part of the displayed text.
  out_ += '>';
  append_escaped(out_, content);
  out_ += "</text>\n";
}

void Document::comment(std::string_view text) {
  std::string escaped;
  append_escaped(escaped, text);
  out_ += "<!-- ";
  for (const char c : escaped) {
    // Looking at the output's last character also handles longer runs: "a---b" becomes "a- - -b".
    if (c == '-' && out_.back() == '-') out_ += ' ';  // no "--" inside a comment
    out_ += c;
  }
  out_ += " -->\n";  // the blank keeps a last '-' of the text from making "--->"
}

// Unlike num, accepts a value that is not finite: it writes 0 and counts it, so the document stays
// well formed.
std::string Document::number(double v) {
  if (std::isfinite(v)) return num(v);
  ++non_finite_;
  return "0";
}

std::string Document::points(const std::vector<Px>& pts) {
  std::string s;
  // Room for pairs like "123.45,678.90" with their blank; longer ones only make the string grow.
  s.reserve(pts.size() * 14);
  for (const auto& [x, y] : pts) {
    if (!s.empty()) s += ' ';
    s += number(x);
    s += ',';
    s += number(y);
  }
  return s;
}

std::string Document::finish(double width, double height) {
  while (!open_.empty()) close();
  std::string doc = R"(<?xml version="1.0" encoding="UTF-8"?>)" "\n";
  doc += R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width=")" + number(width) + R"(" height=")" +
         number(height) + R"(" viewBox="0 0 )" + number(width) + " " + number(height) + "\">\n<title>";
  append_escaped(doc, title_);
  doc += "</title>\n";
  doc += out_;
  doc += "</svg>\n";
  // The title and the non-finite count stay, so a second call would give a document without
  // shapes.
  out_.clear();
  return doc;
}

void text(Document& doc, Px at, std::string_view content, const Font& font, std::string_view id) {
  doc.text({{"id", std::string(id)}, {"x", doc.number(at.first)}, {"y", doc.number(at.second)},
            {"font-family", std::string(kSans)}, {"font-size", doc.number(font.size)},
            {"fill", std::string(font.colour)}, {"text-anchor", std::string(font.anchor)},
            {"font-weight", font.bold ? "bold" : "normal"}},
           content);
}

namespace {

// An opacity of 1 is the default and is left out.
std::string opacity(double v) { return v == 1 ? std::string() : num(v); }

}  // namespace

// Coordinates and width go through the document's counting number, but the opacity goes through
// num, whose assert requires it to be finite.
void line(Document& doc, Px a, Px b, const Stroke& stroke, std::string_view id) {
  doc.element("line", {{"id", std::string(id)}, {"x1", doc.number(a.first)}, {"y1", doc.number(a.second)},
                       {"x2", doc.number(b.first)}, {"y2", doc.number(b.second)}, {"stroke", std::string(stroke.colour)},
                       {"stroke-width", doc.number(stroke.width)}, {"stroke-dasharray", std::string(stroke.dash)},
                       {"stroke-opacity", opacity(stroke.opacity)}});
}

void polyline(Document& doc, const std::vector<Px>& pts, const Stroke& stroke, std::string_view id) {
  if (pts.size() < 2) return;
  // Dashed lines get no round caps, which would lengthen each dash by half the stroke width at
  // both ends and narrow the gaps.
  doc.element("polyline", {{"id", std::string(id)}, {"points", doc.points(pts)}, {"fill", "none"},
                           {"stroke", std::string(stroke.colour)}, {"stroke-width", doc.number(stroke.width)},
                           {"stroke-dasharray", std::string(stroke.dash)}, {"stroke-linejoin", "round"},
                           {"stroke-linecap", stroke.dash.empty() ? "round" : ""},
                           {"stroke-opacity", opacity(stroke.opacity)}});
}

// The path data is written as given, so its numbers must already be formatted; none are checked or
// counted here.
void path(Document& doc, const std::string& d, const Stroke& stroke, std::string_view id) {
  doc.element("path", {{"id", std::string(id)}, {"d", d}, {"fill", "none"}, {"stroke", std::string(stroke.colour)},
                       {"stroke-width", doc.number(stroke.width)}, {"stroke-dasharray", std::string(stroke.dash)},
                       {"stroke-opacity", opacity(stroke.opacity)}});
}

void polygon(Document& doc, const std::vector<Px>& pts, std::string_view fill) {
  doc.element("polygon", {{"points", doc.points(pts)}, {"fill", std::string(fill)}});
}

// Returns the closed outline, tip repeated, as a polyline of the kind Labels::keep_off accepts.
// Only the heading of the direction matters, not its length: tip (100, 50), direction (1, 0) and
// size 10 give corners (90, 54.5) and (90, 45.5).
std::vector<Px> arrowhead(Document& doc, Px tip, Px direction, std::string_view colour, double size) {
  const double n = std::hypot(direction.first, direction.second);
  // Written as a negation so that a NaN length is refused along with zero; nothing is drawn then.
  if (!(n > 0)) return {};
  const double ux = direction.first / n;
  const double uy = direction.second / n;
  // Back along the direction by `size`, then out either side by 0.45·size at right angles.
  const Px left{tip.first - size * ux - 0.45 * size * uy, tip.second - size * uy + 0.45 * size * ux};
  const Px right{tip.first - size * ux + 0.45 * size * uy, tip.second - size * uy - 0.45 * size * ux};
  polygon(doc, {tip, left, right}, colour);
  return {tip, left, right, tip};
}

void circle(Document& doc, Px centre, double radius, std::string_view fill, std::string_view stroke,
            double stroke_width, std::string_view id) {
  // Without a stroke colour the width is dropped too. An empty fill is also left out, which SVG
  // paints black, so an unfilled circle needs "none".
  doc.element("circle", {{"id", std::string(id)}, {"cx", doc.number(centre.first)}, {"cy", doc.number(centre.second)},
                         {"r", doc.number(radius)}, {"fill", std::string(fill)}, {"stroke", std::string(stroke)},
                         {"stroke-width", stroke.empty() ? std::string() : doc.number(stroke_width)}});
}

void rect(Document& doc, double x, double y, double width, double height, std::string_view fill,
          std::string_view stroke, double stroke_width, std::string_view id) {
  doc.element("rect", {{"id", std::string(id)}, {"x", doc.number(x)}, {"y", doc.number(y)}, {"width", doc.number(width)},
                       {"height", doc.number(height)},
                       {"fill", std::string(fill)}, {"stroke", std::string(stroke)},
                       {"stroke-width", stroke.empty() ? std::string() : doc.number(stroke_width)}});
}

}  // namespace ombrelta::drawing::svg

// A small writer of standalone SVG 1.1 documents: elements with escaped attributes and text, and
// numbers for coordinates. The document has a viewBox in pixels, refers to nothing outside itself
// and names only the generic font families that every renderer has.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrelta::drawing {

/// A point of a picture, in pixels, y downwards.
using Px = std::pair<double, double>;

}  // namespace ombrelta::drawing

namespace ombrelta::drawing::svg {

/// One attribute of an element; its value is escaped when it is written, and an attribute whose
/// value is empty is left out (an element without an id, a line without a dash pattern).
struct Attribute {
  std::string_view name;
  std::string value;
};

using Attributes = std::initializer_list<Attribute>;

/// The font families of the documents: generic ones, which every renderer resolves.
inline constexpr std::string_view kSans = "sans-serif";
inline constexpr std::string_view kMono = "monospace";

/// The colours of text shared by the design picture and the sweep plots: ink for what is read
/// first, muted for labels, notes and faint lines.
inline constexpr std::string_view kInk = "#1a1a1a";
inline constexpr std::string_view kMuted = "#6b6b6b";

/// A coordinate or a length: at most two decimals, no trailing zeros, never "-0" ("12.5", "3").
/// Only finite values are drawn: a document's numbers go through Document::number, which keeps
/// count of any other.
std::string num(double v);

/// Why a document whose numbers were not all finite is not handed out: what a picture's caller
/// says of a design so large or so small that the drawing's arithmetic overflows.
inline constexpr std::string_view kNotFinite = "a coordinate of its picture is not a finite number";

/// A generous estimate of the width of `text` in a font of `size` pixels, bold or not, for laying
/// out labels that must not overlap. Each character is as wide as the widest of its kind in the
/// widest common sans-serif (DejaVu Sans): m, w, M and W a whole size (0.97 and more of it), the
/// other capital letters 0.8 of it (M aside, at most 0.79), every other character 0.64 (the digits
/// 0.636); bold one tenth wider (its digits 0.696, its D 0.83).
inline constexpr double kCharacterWidth = 0.64;
inline constexpr double kCapitalWidth = 0.8;
inline constexpr double kWidestWidth = 1;
inline constexpr double kBoldWidening = 1.1;
double text_width(std::string_view text, double size, bool bold = false);

/// The size of a font in which text_width puts `text` within `width`: `size`, or smaller.
double fitted_size(std::string_view text, double size, double width, bool bold = false);

/// `text` broken at blanks into lines that text_width puts within `width`; a line after the
/// first starts with four blanks.
std::vector<std::string> wrap(std::string_view s, double width, double size, bool bold = false);

/// The length of a scale bar: the largest of 1, 2 and 5 times a power of ten that is at most
/// `limit` (positive and finite).
double round_length(double limit);

/// Appends `text` escaped for XML character data and attribute values: & < > " ' as references;
/// bytes that are not UTF-8, and characters that XML 1.0 does not allow (control characters
/// other than tab, line feed and carriage return, U+FFFE, U+FFFF), as U+FFFD.
void append_escaped(std::string& out, std::string_view text);

/// A document being written, element by element, in order.
class Document {
 public:
  /// A document with this title; its size is given when it is finished.
  explicit Document(std::string_view title);

  /// Starts an element that will hold others; close() ends it.
  void open(std::string_view tag, Attributes attributes = {});
  /// Ends the element opened last.
  void close();
  /// An element without content.
  void element(std::string_view tag, Attributes attributes);
  /// A text element: `content` escaped, on one line.
  void text(Attributes attributes, std::string_view content);
  /// A comment; a "--" in `text`, which a comment may not hold, is written "- -".
  void comment(std::string_view text);

  /// A number of the document, as num() writes it; one that is not finite is written as 0 and
  /// counted, so that the document is known not to be the picture it was meant to be.
  std::string number(double v);
  /// A point list for a polyline or polygon, "x,y x,y …", its numbers as number() writes them.
  std::string points(const std::vector<Px>& pts);
  /// Whether every number of the document was finite.
  bool finite() const { return non_finite_ == 0; }

  /// Ends every open element and hands out the document: an SVG 1.1 root of `width` by `height`
  /// pixels, its viewBox the same, holding what was written.
  std::string finish(double width, double height);

 private:
  void start_tag(std::string_view tag, Attributes attributes);

  std::string title_;
  std::string out_;
  std::vector<std::string> open_;
  std::size_t non_finite_ = 0;
};

/// How a line is stroked: colour, width, a dash pattern ("6,5"; empty: solid) and opacity.
struct Stroke {
  std::string_view colour;
  double width = 1;
  std::string_view dash = {};
  double opacity = 1;
};

/// How a text is set: size in pixels, colour, anchor ("start", "middle", "end"), weight.
struct Font {
  double size = 12;
  std::string_view colour = kInk;
  std::string_view anchor = "start";
  bool bold = false;
};

/// A text in the sans-serif family, its baseline starting (or centred, or ending) at `at`.
void text(Document& doc, Px at, std::string_view content, const Font& font, std::string_view id = {});

/// A straight line from a to b.
void line(Document& doc, Px a, Px b, const Stroke& stroke, std::string_view id = {});

/// A polyline through `pts`, unfilled, with round joins (and round caps when solid); nothing for
/// fewer than two points.
void polyline(Document& doc, const std::vector<Px>& pts, const Stroke& stroke, std::string_view id = {});

/// A path of SVG path data `d` ("M x y A …"), unfilled.
void path(Document& doc, const std::string& d, const Stroke& stroke, std::string_view id = {});

/// A filled polygon.
void polygon(Document& doc, const std::vector<Px>& pts, std::string_view fill);

/// A filled arrowhead with its tip at `tip`, pointing along `direction` (any length; nothing for
/// none): a triangle `size` pixels long and 0.9·`size` across its base. Its outline, closed, for
/// the labels to keep off (empty for none).
std::vector<Px> arrowhead(Document& doc, Px tip, Px direction, std::string_view colour, double size);

/// A circle; `stroke` may be empty for none.
void circle(Document& doc, Px centre, double radius, std::string_view fill, std::string_view stroke = {},
            double stroke_width = 1, std::string_view id = {});

/// A rectangle from (x, y), `width` by `height`; `stroke` may be empty for none.
void rect(Document& doc, double x, double y, double width, double height, std::string_view fill,
          std::string_view stroke = {}, double stroke_width = 1, std::string_view id = {});

}  // namespace ombrelta::drawing::svg

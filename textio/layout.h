// Line layouts: literal texts, blank runs, fixed-point fields and line breaks, and PUTLINES,
// which turns a layout and its values into finished lines on a channel.
//
//   constexpr LayoutItem kEcho[] = {lit(" Main reflector diameter:          "), fix(8, 3)};
//   putlines(report, kEcho, {g.DM});
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/line_sink.h"

namespace ombrelta {

struct LayoutItem {
  enum class Kind { kLiteral, kFixed, kBlanks, kNewLine };
  Kind kind;
  std::string_view text;  // kLiteral
  int width = 0;          // kFixed: w; kBlanks: n
  int decimals = 0;       // kFixed: d
};

/// "text": the characters exactly, blanks included.
constexpr LayoutItem lit(std::string_view text) { return {LayoutItem::Kind::kLiteral, text, 0, 0}; }
/// Fw.d: the next value in a fixed-point field.
constexpr LayoutItem fix(int w, int d) { return {LayoutItem::Kind::kFixed, {}, w, d}; }
/// nX: n blank positions.
constexpr LayoutItem blanks(int n) { return {LayoutItem::Kind::kBlanks, {}, n, 0}; }
/// /: ends the current line and starts the next one.
constexpr LayoutItem slash() { return {LayoutItem::Kind::kNewLine, {}}; }

// Builds the lines of `layout` in order and puts each on `sink` as soon as it is finished; each
// fixed field takes the next of `values`. The last line is ended unless `end` leaves it open.
void putlines(LineSink& sink, std::span<const LayoutItem> layout, std::span<const float> values = {},
              LineEnd end = LineEnd::kEnded);

// The lines of one or more layouts, built once and then put, all of them, on each channel in turn:
// a design report or a sweep table goes to the console and then, the same lines, to the report
// file. The object keeps its buffers from one use to the next, so that a long sweep, one row at a
// time, allocates nothing per row.
//
//   lines.clear().add(kHead).add(kReportBody, values);
//   lines.put(console);
//   lines.put(report);
class Lines {
 public:
  /// Forgets the lines built so far.
  Lines& clear();
  /// Builds the lines of `layout` after those built so far; each fixed field takes the next of
  /// `values`. Its last line is ended.
  Lines& add(std::span<const LayoutItem> layout, std::span<const float> values = {});
  /// Puts every line built on `sink`, in order, each handed to the system at once.
  void put(LineSink& sink) const;

 private:
  std::string text_;               // the lines, one after the other
  std::vector<std::size_t> ends_;  // where each line ends in text_
};

inline void putlines(LineSink& sink, std::span<const LayoutItem> layout, std::initializer_list<float> values,
                     LineEnd end = LineEnd::kEnded) {
  putlines(sink, layout, std::span<const float>(values.begin(), values.size()), end);
}

/// A layout of one literal line.
inline void putline(LineSink& sink, std::string_view text, LineEnd end = LineEnd::kEnded) {
  const LayoutItem item = lit(text);
  putlines(sink, std::span<const LayoutItem>(&item, 1), {}, end);
}

}  // namespace ombrelta

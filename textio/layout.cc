/*
 * One walk over a layout appends its pieces to a string and signals each line break through a
 * callback. Direct output empties the string at every break; collected output lets it grow and
 * records end offsets for later replay.
 */
#include "textio/layout.h"

#include <cassert>

#include "textio/fmtfix.h"

namespace ombrelta {

namespace {

// Builds the lines of `layout` into `line`, one after the other; `line_done` is called at the end
// of every line but the last, which is left in `line`.
template <typename LineDone>
void lay_out(std::string& line, std::span<const LayoutItem> layout, std::span<const float> values,
             LineDone line_done) {
  std::size_t next_value = 0;
  for (const LayoutItem& item : layout) {
    switch (item.kind) {
      case LayoutItem::Kind::kLiteral:
        line += item.text;
        break;
      case LayoutItem::Kind::kFixed:
        assert(next_value < values.size());
        append_fmtfix(line, values[next_value++], item.width, item.decimals);
        break;
      case LayoutItem::Kind::kBlanks:
        line.append(static_cast<std::size_t>(item.width), ' ');
        break;
      case LayoutItem::Kind::kNewLine:
        // After a break that closes the layout, the last line is empty, and both callers still
        // finish it.
        line_done();
        break;
    }
  }
  assert(next_value == values.size());
}

}  // namespace

void putlines(LineSink& sink, std::span<const LayoutItem> layout, std::span<const float> values, LineEnd end) {
  std::string line;
  lay_out(line, layout, values, [&] {
    sink.put_line(line, LineEnd::kEnded);
    line.clear();
  });
  sink.put_line(line, end);
}

Lines& Lines::clear() {
  text_.clear();
  ends_.clear();
  return *this;
}

Lines& Lines::add(std::span<const LayoutItem> layout, std::span<const float> values) {
  // Offsets count from the start of text_, across earlier layouts: "ab", a break and "c" added to
  // an empty object give "abc" and ends_ {2, 3}.
  lay_out(text_, layout, values, [this] { ends_.push_back(text_.size()); });
  ends_.push_back(text_.size());
  return *this;
}

void Lines::put(LineSink& sink) const {
  std::size_t start = 0;
  for (const std::size_t end : ends_) {
    // Two equal neighbouring offsets yield an empty line.
    sink.put_line(std::string_view(text_).substr(start, end - start), LineEnd::kEnded);
    start = end;
  }
}

}  // namespace ombrelta

#include "textio/layout.h"

#include <cassert>
#include <string>

#include "textio/fmtfix.h"

namespace ombrelta {

namespace {

void put_everywhere(std::initializer_list<LineSink*> sinks, std::string_view line, LineEnd end) {
  for (LineSink* sink : sinks) sink->put_line(line, end);
}

}  // namespace

void putlines(std::initializer_list<LineSink*> sinks, std::span<const LayoutItem> layout,
              std::span<const float> values, LineEnd end) {
  // One buffer serves every line built, so that a long sweep allocates nothing per row.
  thread_local std::string line;
  line.clear();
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
        put_everywhere(sinks, line, LineEnd::kEnded);
        line.clear();
        break;
    }
  }
  put_everywhere(sinks, line, end);
}

void putlines(LineSink& sink, std::span<const LayoutItem> layout, std::span<const float> values, LineEnd end) {
  putlines({&sink}, layout, values, end);
}

}  // namespace ombrelta

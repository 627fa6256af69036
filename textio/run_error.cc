/*
 * Builds run errors and formats the line each one ends with. Constructors look up the table row
 * and, for an error on a stream, fix the ending with unit and file name at once; line() and
 * write_line() later join number, text and ending, and must give the same bytes.
 */
#include "textio/run_error.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cstring>

#include "lexical/names.h"
#include "textio/line_sink.h"
#include "textio/write_all.h"

namespace ombrelta {

namespace {

// The number must have a row in kErrors: with asserts compiled out, a missing one leaves info_
// null and the line without text.
const ErrorInfo* info_of(ErrorNumber number) {
  const ErrorInfo* info = find_error(number);
  assert(info != nullptr);
  return info;
}

}  // namespace

std::string shown_name(std::string_view name) { return shown_file_name(name); }

namespace {

/// Where an error on the report file happened, as its line ends.
std::string report_file_where(std::string_view file) {
  return ", unit " + std::to_string(kReportUnit) + ", file " + shown_name(file);
}

}  // namespace

RunError::RunError(ErrorNumber number) : number_(number), info_(info_of(number)) { assert(!info_->on_stream); }

RunError::RunError(const ErrorInfo& info) : number_(info.number), info_(&info) { assert(!info_->on_stream); }

RunError::RunError(ErrorNumber number, const ConsoleStream& stream)
    : number_(number),
      info_(info_of(number)),
      where_(", unit " + std::to_string(stream.unit) + ", file " + std::string(stream.file)) {
  assert(info_->on_stream);
}

RunError::RunError(ErrorNumber number, std::string_view file)
    : number_(number), info_(info_of(number)), where_(report_file_where(file)) {
  assert(info_->on_stream);
}

RunError RunError::refused_by_system(int error, std::string_view file) {
  // info_ stays null here, which makes text() and what() use system_text_.
  RunError refused;
  refused.number_ = error;
  refused.system_text_ = std::strerror(error);  // copied at once: the next call may reuse its buffer
  refused.where_ = report_file_where(file);
  return refused;
}

std::string RunError::line() const {
  return "severe (" + std::to_string(number()) + "): " + std::string(text()) + where_ + std::string(kCrLf);
}

bool RunError::write_line(int fd) const {
  std::array<char, kShortLine> bytes{};
  std::size_t size = 0;
  bool fits = true;
  const auto append = [&](std::string_view part) {
    // size never passes bytes.size(), so the subtraction cannot wrap. A part that does not fit is
    // skipped whole while later ones may still go in, so the buffer counts only if fits stays
    // true.
    if (part.size() > bytes.size() - size) {
      fits = false;
      return;
    }
    part.copy(bytes.data() + size, part.size());
    size += part.size();
  };
  // Enough for a 32-bit int: -2147483648 takes 11 characters. to_chars adds no NUL, hence the
  // length from converted.ptr.
  std::array<char, 12> digits{};
  const auto converted = std::to_chars(digits.data(), digits.data() + digits.size(), number());
  append("severe (");
  append(std::string_view(digits.data(), static_cast<std::size_t>(converted.ptr - digits.data())));
  append("): ");
  append(text());
  append(where_);
  append(kCrLf);
  if (!fits) return write_all(fd, line());  // a long file name: the line needs the heap
  return write_all(fd, std::string_view(bytes.data(), size));
}

}  // namespace ombrelta

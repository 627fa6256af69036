// A channel that takes finished lines: the console or the report file.
#pragma once

#include <string_view>

namespace ombrelta {

// The line end of every line the program completes outside the console's line control: each line
// of the report file, the error line, the root finder's pause message and the request for a
// report file name.
inline constexpr std::string_view kCrLf = "\r\n";

/// Whether the last line of a layout is ended, or left open for the user's answer.
enum class LineEnd { kEnded, kOpen };

class LineSink {
 public:
  virtual ~LineSink() = default;
  /// Puts one finished line on the channel, handed to the operating system at once.
  virtual void put_line(std::string_view line, LineEnd end) = 0;

 protected:
  // A channel is copied or moved as what it is, never through this base, which would slice it.
  LineSink() = default;
  LineSink(const LineSink&) = default;
  LineSink(LineSink&&) = default;
  LineSink& operator=(const LineSink&) = default;
  LineSink& operator=(LineSink&&) = default;
};

}  // namespace ombrelta

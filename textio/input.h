// Standard input, one line at a time.
#pragma once

#include <cstddef>
#include <string>

namespace ombrelta {

class Console;

class Input {
 public:
  /// Reads from `fd`; `console` is brought up to date before every line (see Console::before_read).
  Input(int fd, Console& console);

  // Reads the next line into `line`: the bytes up to a line feed, without the line feed and
  // without a carriage return right before it. A last line without a line feed is a line.
  // Returns false at the end of input: the system reports no more data, or a line holds the single
  // byte 26 (Ctrl-Z). The end is final: every later call returns false too. A failed read is
  // error 39.
  bool read_line(std::string& line);

 private:
  bool fill();

  int fd_;
  Console& console_;
  std::string buffer_;       // bytes read but not yet handed out
  std::size_t start_ = 0;    // where the next line begins in buffer_
  std::size_t scanned_ = 0;  // how far buffer_ is known to hold no line feed
  bool at_end_ = false;
  bool system_end_ = false;  // the system has reported no more data
};

}  // namespace ombrelta

// The report file: named at start, opened once, written line by line, closed at the end.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "textio/line_sink.h"

namespace ombrelta {

class Console;
class Input;

/// A report file name may be at most this long.
inline constexpr std::size_t kMaxFileName = 256;

/// What closes a descriptor: close(2), or in a test one that fails as the system can.
using CloseFunction = int (*)(int fd);

class ReportFile : public LineSink {
 public:
  enum class Access { kReadWrite, kReadOnly, kWriteOnly };

  // `close_fd` closes the descriptor at the end; a test gives one that reports a failure, as a
  // network file system or a disk quota can report a write refused only when the file is closed.
  ReportFile(int fd, std::string name, Access access, CloseFunction close_fd = ::close);
  ~ReportFile() override;
  ReportFile(ReportFile&& other) noexcept;
  ReportFile& operator=(ReportFile&&) = delete;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Writes the line unchanged followed by CR LF, in one write. The first line written cuts the
  // file right after it, so an existing file keeps nothing of its old content. A file open for
  // reading only is error 47 (and stays unchanged); a refused write is error 38, and whatever part
  // of the line the system took is cut off again, so the file ends with its last whole line.
  void put_line(std::string_view line, LineEnd end) override;

  // Closes the file; a second call does nothing. A failure that the system reports at close is
  // error 38, like a refused write: the file may not hold what was written. With `quiet` it is
  // ignored (the run is already ending on an error). The destructor closes quietly.
  void close(bool quiet = false);

 private:
  /// Closes the descriptor, if still open; false when the system reports a failure.
  bool close_descriptor() noexcept;
  void cut_partial_line();

  int fd_;
  std::string name_;
  Access access_;
  CloseFunction close_fd_;
  bool cut_pending_ = true;
  off_t whole_lines_end_ = 0;  // where the last whole line ends: the file is opened at its start
  std::string bytes_;  // the line with its CR LF, kept to avoid an allocation per line
};

/// Where a blank report file name is looked for: the unused command-line arguments, in order.
struct NameSources {
  std::vector<std::string> arguments;  // the arguments after the program name
  std::size_t next = 0;                // the first one not yet used
};

// Opens the report file named by the 70-character field (leading and trailing blanks are not part
// of the name). A blank name is taken from the next unused command-line argument or, when that is
// missing or blank too, asked for on the console until a name is typed (in the secondary build:
// error 43, blank_name.h). The file is opened for reading and writing (created when missing, kept
// and positioned at its start when it exists), else for reading only, else for writing only.
// Failures end the run:
//   602 a directory on the way does not exist     600 access refused (a directory, for one)
//   603 no file handle left                        43 not a valid name, or over 256 characters
//    42 no such device                             30 any other refusal
// In the secondary build a refusal of every mode shows the system's error number and message
// instead (open_errors.h); 43 for a long name or a NUL byte stays.
ReportFile openrpt(std::string_view field, NameSources& sources, Console& console, Input& input);

}  // namespace ombrelta

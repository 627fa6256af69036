// Where ombrelta-design writes: standard output and standard error, and the files named by --svg
// and --points, each written whole or not at all.
//
// A file is written to a temporary file beside it (in the same folder, so that the rename is one
// step of the file system) and renamed over its name once every byte is written and the file is
// closed; a run that fails, or is ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT, removes the
// temporary file and leaves a file of that name as it was. The temporary file is kept above the
// standard descriptors, so that a run started with standard output or error closed never writes
// its table or its warnings into it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ombrelta::cli {

/// A write, a close or a rename that failed: the system's error number and what it was written
/// to, as a message names it: "standard output", "standard error", or a quoted file name.
struct WriteError {
  int error;
  std::string where;
};

inline constexpr std::string_view kStandardOutput = "standard output";
inline constexpr std::string_view kStandardError = "standard error";

/// Writes every byte, going on after an interruption; throws WriteError naming `where`.
void write_all(int fd, std::string_view bytes, std::string_view where);

/// A file name in a message, quoted, its control characters escaped and a huge name cut
/// (lexical/names.h): "a\x7fb" is shown as "a\x7fb" with the backslash written out.
std::string quoted_name(std::string_view name);

/// "ombrelta-design: cannot write standard output: No space left on device\n".
std::string write_error_line(const WriteError& e);

/// Closes a descriptor: ::close, or a test's own.
using CloseFile = std::function<int(int)>;

class OutputFile {
 public:
  /// Creates the temporary file beside `name`; throws WriteError when it cannot be made, or
  /// when `name` is a directory, so that a name that cannot be written stops the run before
  /// anything is computed. A file that is replaced keeps its permissions; a symbolic link is
  /// followed (the file it names is replaced, the link stays); a device or a pipe (/dev/null,
  /// a FIFO) is opened and written straight.
  explicit OutputFile(std::string name, CloseFile close = {});
  /// Removes the temporary file, unless the content was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile(OutputFile&&) = delete;
  OutputFile& operator=(OutputFile&&) = delete;

  /// Writes the whole content, closes the file and renames it over the name; a failure that the
  /// system reports only at the close (a full disk on a network file system) is a failure too.
  void commit(std::string_view bytes);

  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string target_;     // the file replaced: the name, or the file a symbolic link names
  std::string temporary_;  // empty once committed, or for a device or a pipe written straight
  CloseFile close_;
  int fd_ = -1;
  int slot_ = -1;  // where the temporary name is registered for the signal handlers
};

/// Whether two names are one file: the same text, the same existing file (device and inode:
/// links and other spellings included), or the same name in the same folder.
bool same_file(const std::string& a, const std::string& b);

/// A hidden name beside `target`, in its folder, that no other process uses:
/// "dir/.NAME.PID" followed by `ending` (".3.tmp", ".bak").
std::string hidden_beside(const std::string& target, std::string_view ending);

/// For the program (not for a test in-process): SIGPIPE ignored, so that a reader that leaves
/// early shows as a failed write, and handlers that remove the temporary files before the
/// process ends of SIGINT, SIGTERM, SIGHUP or SIGQUIT as it would have without them.
void install_signal_handlers();

/// Removes every temporary file not yet committed, as the handlers do (async-signal-safe).
void remove_temporary_files();

}  // namespace ombrelta::cli

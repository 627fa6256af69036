// Run-time errors: a failed read, open or write ends the run with one error line on standard
// error and an exit status made from the error's number.
//
//   severe (24): end of file during read, unit 5, file stdin
//   severe (602): file not found
//
// Every error the program can end with is a row of kErrors: its number, its text, and whether its
// line names the stream it happened on. The places that raise one give the number and, for an
// error on a stream, the stream; the text comes from the table. The secondary build adds two kinds
// of its own: the blank report file name, error 43 with a text of its own (kBlankNameError), and
// an open that the system refused, shown with the system's error number and message:
//
//   severe (21): Is a directory, unit 66, file reports
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace ombrelta {

/// Stream numbers, as they appear in prompts and error lines.
inline constexpr int kInputUnit = 5;    // standard input
inline constexpr int kConsoleUnit = 6;  // standard output
inline constexpr int kReportUnit = 66;  // the report file

/// A console stream as an error line names it.
struct ConsoleStream {
  int unit;
  std::string_view file;
};
inline constexpr ConsoleStream kStandardInput{kInputUnit, "stdin"};
inline constexpr ConsoleStream kStandardOutput{kConsoleUnit, "stdout"};

/// The error numbers a run can end with.
enum ErrorNumber : int {
  kEndOfFile = 24,            // standard input ended during a read
  kOpenFailure = 30,          // any other refusal to open the report file
  kWriteError = 38,           // a write to the console or the report file was refused
  kReadError = 39,            // the system failed a read for another reason
  kOutOfMemory = 41,          // the system has no memory left for the run
  kNoSuchDevice = 42,         // the name names a device that does not exist
  kFileNameError = 43,        // not a valid file name, or longer than 256 characters
  kReadOnlyFile = 47,         // the report file could be opened for reading only
  kSyntaxError = 59,          // a free-form token is not a number
  kConversionError = 64,      // a typed number does not fit its item
  kAccessNotAllowed = 600,    // every kind of access to the name was refused
  kFileNotFound = 602,        // the name leads through a directory that does not exist
  kTooManyOpenFiles = 603,    // no file handle left
};

struct ErrorInfo {
  ErrorNumber number;
  std::string_view text;
  bool on_stream;  // the line ends with the stream number and the stream's file name
};

/// Every error a run can end with.
inline constexpr std::array<ErrorInfo, 13> kErrors{{
    {kEndOfFile, "end of file during read", true},
    {kOpenFailure, "open failure", true},
    {kWriteError, "error during write", true},
    {kReadError, "error during read", true},
    {kOutOfMemory, "insufficient memory", false},
    {kNoSuchDevice, "no such device", true},
    {kFileNameError, "invalid file name", true},
    {kReadOnlyFile, "write to a read-only file", true},
    {kSyntaxError, "free-form input syntax error", true},
    {kConversionError, "input conversion error", true},
    {kAccessNotAllowed, "access not allowed", false},
    {kFileNotFound, "file not found", false},
    {kTooManyOpenFiles, "too many open files", false},
}};

// The secondary build's error for a blank report file name that the command line does not replace
// (blank_name.h). It shares number 43 with the invalid name, so it is no row of kErrors, which is
// looked up by number; it names no stream, as there is no name to show.
inline constexpr ErrorInfo kBlankNameError{kFileNameError, "report file name missing or blank", false};

/// The row of kErrors for `number`, or nullptr when the program has no such error.
constexpr const ErrorInfo* find_error(int number) {
  const auto* found =
      std::find_if(kErrors.begin(), kErrors.end(), [number](const ErrorInfo& info) { return info.number == number; });
  return found == kErrors.end() ? nullptr : found;
}

// A file name as an error line shows it: every control character (bytes 0 to 31 and 127) is
// written as an escape, so that a name typed with a CR or an escape sequence cannot move the
// cursor or change the terminal: "a\rb" is shown as a\rb, "\x1b[2J" as \x1b[2J. Tab, line feed
// and CR have their short escapes \t, \n, \r; the others are \x and two hex digits. A name longer
// than kNameShownWhole bytes is cut to its start, an ellipsis and its length (lexical/names.h).
std::string shown_name(std::string_view name);

/// The longest error line built without memory from the heap.
inline constexpr std::size_t kShortLine = 512;

// A run-time error on its way to the end of the run. It travels up to the session, which writes
// its line and turns it into the exit status; nothing below catches it.
class RunError : public std::exception {
 public:
  /// An error with its own text alone (the open failures 600 to 603, out of memory).
  explicit RunError(ErrorNumber number);
  /// An error with its own text alone that is no row of kErrors (kBlankNameError).
  explicit RunError(const ErrorInfo& info);
  /// An error on a console stream.
  RunError(ErrorNumber number, const ConsoleStream& stream);
  /// An error on the report file, named `file` as it was typed.
  RunError(ErrorNumber number, std::string_view file);

  // An open of the report file `file` that the system refused (`error` is its errno): shown with
  // the system's own number and message, then the stream and the file name. The secondary build's
  // open failures (open_errors.h).
  static RunError refused_by_system(int error, std::string_view file);

  int number() const { return number_; }

  /// The error's text: the table's (a string literal, so it ends in a NUL) or the system's message.
  const char* what() const noexcept override { return info_ != nullptr ? info_->text.data() : system_text_.c_str(); }

  /// The error line as written to standard error: severity, number, text, then CR LF.
  std::string line() const;

  // Writes the line to `fd` in one write. A line up to kShortLine bytes is built on the stack,
  // so that an error without a long file name, out of memory among them, is reported without
  // memory from the heap. Returns false when the write is refused.
  bool write_line(int fd) const;

  /// The error's code: the number in the low 16 bits, the two top bits marking it severe.
  unsigned code() const { return 0xC0000000u | static_cast<unsigned>(number() & 0xFFFF); }

  /// The exit status: what an 8-bit exit status keeps of the code.
  int exit_status() const { return static_cast<int>(code() & 0xFFu); }

 private:
  RunError() = default;
  std::string_view text() const { return info_ != nullptr ? info_->text : std::string_view(system_text_); }

  int number_ = 0;
  const ErrorInfo* info_ = nullptr;  // the error's row; nullptr for an error the system names
  std::string system_text_;          // the system's message, when info_ is nullptr
  std::string where_;  // ", unit N, file NAME", the name as shown; empty for an error of its own
};

}  // namespace ombrelta

// Run-time errors: a failed read, open or write ends the run with one error line on standard
// error and an exit status made from the error's number.
#pragma once

#include <stdexcept>
#include <string>

namespace ombrelta {

/// Stream numbers, as they appear in prompts and error lines.
inline constexpr int kInputUnit = 5;    // standard input
inline constexpr int kConsoleUnit = 6;  // standard output
inline constexpr int kReportUnit = 66;  // the report file

/// The error numbers a run can end with.
enum ErrorNumber : int {
  kEndOfFile = 24,            // standard input ended during a read
  kOpenFailure = 30,          // any other refusal to open the report file
  kWriteError = 38,           // a write to the console or the report file was refused
  kReadError = 39,            // the system failed a read for another reason
  kNoSuchDevice = 42,         // the name names a device that does not exist
  kFileNameError = 43,        // not a valid file name, or longer than 256 characters
  kReadOnlyFile = 47,         // the report file could be opened for reading only
  kSyntaxError = 59,          // a free-form token is not a number
  kConversionError = 64,      // a typed number does not fit its item
  kAccessNotAllowed = 600,    // every kind of access to the name was refused
  kFileNotFound = 602,        // the name leads through a directory that does not exist
  kTooManyOpenFiles = 603,    // no file handle left
};

// A run-time error on its way to the end of the run. It travels up to the session, which writes
// its line and turns it into the exit status; nothing below catches it.
class RunError : public std::runtime_error {
 public:
  /// An error with its own text alone (the open failures 600 to 603).
  RunError(int number, const std::string& text);
  /// An error on a stream: the text ends with the stream number and the stream's file name.
  RunError(int number, const std::string& text, int unit, const std::string& file);

  int number() const { return number_; }

  /// The error line as written to standard error: severity, number, text, then CR LF.
  std::string line() const;

  /// The error's code: the number in the low 16 bits, the two top bits marking it severe.
  unsigned code() const { return 0xC0000000u | static_cast<unsigned>(number_ & 0xFFFF); }

  /// The exit status: what an 8-bit exit status keeps of the code.
  int exit_status() const { return static_cast<int>(code() & 0xFFu); }

 private:
  int number_;
};

}  // namespace ombrelta

// Run-time errors: the table of errors, the error line, the exit status, and a file name shown
// with its control characters escaped.
#include "textio/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "test_support.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::CaptureFile;

struct LineCase {
  RunError error;
  std::string line;
  int status;
};

TEST(RunError, LineAndExitStatus) {
  const LineCase cases[] = {
      {RunError(kEndOfFile, kStandardInput), "severe (24): end of file during read, unit 5, file stdin\r\n", 24},
      {RunError(kWriteError, kStandardOutput), "severe (38): error during write, unit 6, file stdout\r\n", 38},
      {RunError(kReadOnlyFile, "out.txt"), "severe (47): write to a read-only file, unit 66, file out.txt\r\n", 47},
      // The code is 0xC0000000 with the number in its low 16 bits; the status keeps 8 bits.
      {RunError(kAccessNotAllowed), "severe (600): access not allowed\r\n", 600 & 0xFF},
      {RunError(kFileNotFound), "severe (602): file not found\r\n", 602 & 0xFF},
      {RunError(kTooManyOpenFiles), "severe (603): too many open files\r\n", 603 & 0xFF},
      {RunError(kOutOfMemory), "severe (41): insufficient memory\r\n", 41},
      // The secondary build's own two: a blank name, and an open the system refused, shown with
      // the system's number and message (here Linux's), whose number is the exit status.
      {RunError(kBlankNameError), "severe (43): report file name missing or blank\r\n", 43},
      {RunError::refused_by_system(EISDIR, "reports"), "severe (21): Is a directory, unit 66, file reports\r\n", 21},
      {RunError::refused_by_system(EACCES, "a\rb"), "severe (13): Permission denied, unit 66, file a\\rb\r\n", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.error.line(), c.line);
    EXPECT_EQ(c.error.exit_status(), c.status);
    EXPECT_EQ(c.error.code(), 0xC0000000u | static_cast<unsigned>(c.error.number()));
    CaptureFile err;
    EXPECT_TRUE(c.error.write_line(err.fd()));
    EXPECT_EQ(err.content(), c.line);
  }
}

TEST(RunError, EveryErrorHasAStatusOfItsOwn) {
  // A script tells the errors apart by the exit status alone; 0 is the normal end.
  std::set<int> statuses{0};
  for (const ErrorInfo& info : kErrors) {
    SCOPED_TRACE(info.number);
    EXPECT_EQ(find_error(info.number), &info);
    const RunError error = info.on_stream ? RunError(info.number, kStandardInput) : RunError(info.number);
    EXPECT_EQ(error.what(), info.text);
    EXPECT_TRUE(statuses.insert(error.exit_status()).second);
  }
  EXPECT_EQ(find_error(0), nullptr);
}

TEST(RunError, LongFileNameIsWrittenWhole) {
  // Beyond the line built on the stack: the line is built on the heap, in one piece all the same.
  const std::string name(3000, 'n');
  CaptureFile err;
  EXPECT_TRUE(RunError(kFileNameError, name).write_line(err.fd()));
  EXPECT_EQ(err.content(), "severe (43): invalid file name, unit 66, file " + name + "\r\n");
}

struct NameCase {
  std::string name;
  std::string shown;
};

TEST(ShownName, ControlCharactersEscaped) {
  using namespace std::string_literals;
  const NameCase cases[] = {
      {"report.txt", "report.txt"},
      {"with blank.txt", "with blank.txt"},
      {"a\rb", "a\\rb"},
      {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
      {"tab\there\nnext", "tab\\there\\nnext"},
      {"nul\0bell\a"s, "nul\\x00bell\\x07"},
      {"\x1f\x7f", "\\x1f\\x7f"},
      // Bytes above 127 are left alone: a name in UTF-8 is shown as it is.
      {"r\xc3\xa9sum\xc3\xa9", "r\xc3\xa9sum\xc3\xa9"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(shown_name(c.name), c.shown);
  }
  EXPECT_EQ(RunError(kOpenFailure, "x\r\x1b[31m").line(), "severe (30): open failure, unit 66, file x\\r\\x1b[31m\r\n");
}

}  // namespace
}  // namespace ombrelta
